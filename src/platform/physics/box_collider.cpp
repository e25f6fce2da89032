/*
 * Makes Bullet's box shape for a box collider from its edge lengths at the given world scale,
 * which it also reports without their sign.
 */
#include "platform/physics/box_collider.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/class_registry.h"

namespace pb {

PB_COMPONENT(BoxCollider) {
  c.field("size", &BoxCollider::size).positive();
  c.field<glm::vec3>("center", &BoxCollider::center);
  c.field<bool>("isTrigger", &BoxCollider::isTrigger);
  c.field<float>("restitution", &BoxCollider::restitution);
  c.field<float>("friction", &BoxCollider::friction);
}

glm::vec3 BoxCollider::shapeSize(const glm::vec3& scale) const { return glm::abs(size * scale); }

btCollisionShape* BoxCollider::makeShape(const glm::vec3& scale) const {
  // Bullet takes half extents: size 2 at scale 3 gives 6, so 3 here. The floor keeps a flattened
  // box from losing its thickness.
  glm::vec3 half = glm::max(shapeSize(scale) * 0.5f, glm::vec3(1e-4f));
  auto* shape = new btBoxShape(btVector3(half.x, half.y, half.z));
  // Keep the margin inside small boxes so their faces stay where they are.
  shape->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.1f));
  return shape;
}

}  // namespace pb
