/*
 * Finds the body a collider belongs to through its object's parents, and tells the physics world
 * when the collider starts or stops running.
 */
#include "platform/physics/collider.h"

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace pb {

Rigidbody* Collider::attachedRigidbody() const {
  // Starts at the collider's own object, so the nearest running Rigidbody wins; one that is not
  // running is passed over.
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (auto* rb = o->get<Rigidbody>(); rb && rb->isRunning()) return rb;
  return nullptr;
}

GameObject* Collider::attachedBodyObject() const {
  Rigidbody* rb = attachedRigidbody();
  return rb ? &rb->gameObject() : nullptr;
}

GameObject& Collider::bodyObject() const {
  GameObject* body = attachedBodyObject();
  return body ? *body : gameObject();
}

void Collider::onEnable() { engine().service<PhysicsWorld>().colliderChanged(*this, true); }

void Collider::onDisable() {
  if (auto* world = engine().findService<PhysicsWorld>()) world->colliderChanged(*this, false);
}

}  // namespace pb
