/*
 * Registers the ball collider and makes its Bullet shape, sized by shapeSize.
 */
#include "platform/physics/sphere_collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "platform/core/class_registry.h"

namespace pb {

PB_COMPONENT(SphereCollider) {
  c.field("radius", &SphereCollider::radius).positive();
  // The type is spelled out because the member is inherited, so its pointer names the base class.
  c.field<glm::vec3>("center", &SphereCollider::center);
  c.field<bool>("isTrigger", &SphereCollider::isTrigger);
  c.field<float>("restitution", &SphereCollider::restitution);
  c.field<float>("friction", &SphereCollider::friction);
}

// Radius 0.5 at scale (1, -3, 2) gives 1.5 on each axis.
glm::vec3 SphereCollider::shapeSize(const glm::vec3& scale) const {
  glm::vec3 s = glm::abs(scale);
  return glm::vec3(std::abs(radius) * std::max({s.x, s.y, s.z}));
}

btCollisionShape* SphereCollider::makeShape(const glm::vec3& scale) const {
  return new btSphereShape(std::max(shapeSize(scale).x, 1e-4f));
}

}  // namespace pb
