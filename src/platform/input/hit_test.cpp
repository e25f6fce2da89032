/*
 * Finds what lies under a screen position by turning it into a camera ray and casting that into
 * the physics world.
 */
#include "platform/input/hit_test.h"

#include "platform/core/engine.h"
#include "platform/input/camera.h"

namespace pb {

std::optional<RayHit> rayHitAt(Engine& engine, const Camera& camera, glm::vec2 screen) {
  return engine.service<PhysicsWorld>().raycast(camera.screenPointToRay(screen));
}

GameObject* hitTest(PhysicsWorld& world, const Camera& camera, glm::vec2 screen,
                    HitVariant variant) {
  auto hit = world.raycast(camera.screenPointToRay(screen));
  if (!hit) return nullptr;
  // For a collider on a child of the rigid body's object, Body gives the parent and Collider the
  // child.
  return variant == HitVariant::Body ? hit->bodyObject : hit->colliderObject;
}

GameObject* hitTest(Engine& engine, glm::vec2 screen, HitVariant variant,
                    std::string_view cameraTag) {
  Camera* camera = Camera::withTag(engine, cameraTag);
  if (!camera) return nullptr;
  return hitTest(engine.service<PhysicsWorld>(), *camera, screen, variant);
}

}  // namespace pb
