#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace pb {

// Makes its object a physical body built from the colliders on it and on its
// descendants. A dynamic body is moved by the physics steps, which write its
// world position and rotation back to the object; a kinematic body follows
// its object as game code moves it and pushes dynamic bodies aside. The
// centre of mass is the object's origin.
class Rigidbody : public Component {
 public:
  float mass = 1.0f;         // kilograms; a dynamic body needs mass > 0
  bool useGravity = true;    // the scene's gravity acts on it
  bool isKinematic = false;  // moved by game code only, never by forces

  // Continuous force (newtons, world space): the amount acts over the next
  // physics step and is then used up. Calls before that step add up.
  void addForce(const glm::vec3& force);
  // Continuous torque (newton metres, world axes), used up like addForce.
  void addTorque(const glm::vec3& torque);

  glm::vec3 velocity() const;         // world units per second
  glm::vec3 angularVelocity() const;  // radians per second about world axes

  void onEnable() override;
  void onDisable() override;
  // A body needs a solid collider on its object or below it; without one
  // there is nothing to simulate.
  void checkScene() const;

 private:
  friend class PhysicsWorld;
  glm::vec3 pendingForce_{0.0f};
  glm::vec3 pendingTorque_{0.0f};
};

}  // namespace pb
