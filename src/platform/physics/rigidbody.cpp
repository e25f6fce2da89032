/*
 * Registers the rigid body's fields and scene check, and links the component to PhysicsWorld.
 * Enabling and disabling report the body to the world, velocities are read back from it, and
 * forces gather here in pending sums.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace pb {

PB_COMPONENT(Rigidbody) {
  c.field("mass", &Rigidbody::mass);
  c.field("useGravity", &Rigidbody::useGravity);
  c.field("isKinematic", &Rigidbody::isKinematic);
  c.check(&Rigidbody::checkScene);
}

namespace {
// Searches depth first through all descendants and stops at the first collider that is not a
// trigger.
bool hasSolidCollider(const GameObject& o) {
  for (auto& c : o.components())
    if (auto* col = dynamic_cast<const Collider*>(c.get()); col && !col->isTrigger) return true;
  for (const GameObject* child : o.children())
    if (hasSolidCollider(*child)) return true;
  return false;
}
}  // namespace

void Rigidbody::checkScene() const {
  if (!hasSolidCollider(gameObject()))
    throw FieldError("a rigid body needs a collider that is not a trigger, on its object or below");
}

void Rigidbody::addForce(const glm::vec3& force) { pendingForce_ += force; }

void Rigidbody::addTorque(const glm::vec3& torque) { pendingTorque_ += torque; }

// Gives zero when there is no physics world, as angularVelocity does.
glm::vec3 Rigidbody::velocity() const {
  auto* world = engine().findService<PhysicsWorld>();
  return world ? world->velocityOf(*this) : glm::vec3(0.0f);
}

glm::vec3 Rigidbody::angularVelocity() const {
  auto* world = engine().findService<PhysicsWorld>();
  return world ? world->angularVelocityOf(*this) : glm::vec3(0.0f);
}

void Rigidbody::onEnable() { engine().service<PhysicsWorld>().rigidbodyChanged(*this, true); }

// Uses findService, as the world may be absent when the component is disabled.
void Rigidbody::onDisable() {
  if (auto* world = engine().findService<PhysicsWorld>()) world->rigidbodyChanged(*this, false);
}

}  // namespace pb
