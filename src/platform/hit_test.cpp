/*
 * Finds the object under a screen position by casting the tagged camera's ray through the physics
 * world; without such a camera or a hit the answer is null.
 */
#include "platform/hit_test.h"

#include "platform/camera.h"
#include "platform/engine.h"

namespace pb {

std::optional<RayHit> rayHitAt(Engine& engine, const Camera& camera, glm::vec2 screen) {
  return engine.service<PhysicsWorld>().raycast(camera.screenPointToRay(screen));
}

GameObject* hitTest(Engine& engine, glm::vec2 screen, HitVariant variant,
                    std::string_view cameraTag) {
  Camera* camera = Camera::withTag(engine, cameraTag);
  if (!camera) return nullptr;
  auto hit = rayHitAt(engine, *camera, screen);
  if (!hit) return nullptr;
  return variant == HitVariant::Body ? hit->bodyObject : hit->colliderObject;
}

}  // namespace pb
