#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"

class btCollisionShape;

namespace pb {

class Rigidbody;

// Base of the collision volumes. A collider follows its object's world
// transform (position, rotation and scale) and is part of the physics scene
// while it is enabled and its object active; switched off (setEnabled(false))
// it is never hit by a ray and touches nothing. A collider on an object or
// descendant of an object with a Rigidbody belongs to that body, except that a
// trigger volume is always a volume of its own that follows its object.
class Collider : public Component {
 public:
  glm::vec3 center{0.0f};  // centre in the object's own space (world units before scaling)
  bool isTrigger = false;  // overlaps are reported, nothing collides with it
  // Surface of a solid collider. Two surfaces in contact bounce and grip by the
  // product of their values; a body made of several colliders takes its first.
  float restitution = 0.0f;  // 0: no bounce, 1: bounces back at full speed
  float friction = 0.5f;     // 0: slides freely

  // The object whose Rigidbody this collider belongs to (itself or an
  // ancestor), or nullptr when it belongs to no rigid body.
  GameObject* attachedBodyObject() const;
  Rigidbody* attachedRigidbody() const;
  // The object that stands for this collider's physical body: the rigid
  // body's object, or the collider's own object.
  GameObject& bodyObject() const;
  glm::vec3 worldCenter() const { return gameObject().toWorldPoint(center); }

  // A new Bullet shape for the collider at the given world scale; the caller
  // owns it.
  virtual btCollisionShape* makeShape(const glm::vec3& scale) const = 0;
  // Shape dimensions in world units at that scale, compared to spot changes.
  virtual glm::vec3 shapeSize(const glm::vec3& scale) const = 0;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace pb
