#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string_view>

#include "platform/core/fwd.h"
#include "platform/core/input_state.h"
#include "platform/physics/physics_world.h"

namespace pb {

class Camera;

// How a hit is identified. Body: the object of the physical body that was hit
// (the object with the rigid body the collider belongs to, or the collider's
// own object). Collider: the object that carries the hit collider itself.
enum class HitVariant { Body, Collider };

// The nearest collider under a screen position (pixels, top-left origin),
// seen through `camera`; nothing when the ray hits nothing.
std::optional<RayHit> rayHitAt(Engine& engine, const Camera& camera, glm::vec2 screen);
// The hit test with the camera and physics scene already at hand.
GameObject* hitTest(PhysicsWorld& world, const Camera& camera, glm::vec2 screen,
                    HitVariant variant);

// The tap hit test: casts a ray from the main camera (or the camera with
// `cameraTag`) through the screen position and identifies the nearest hit.
// nullptr when the ray hits nothing or there is no such camera. Typical use
// in a tap handler:
//   if (hitTestBody(engine(), tap.position) == me) react();
GameObject* hitTest(Engine& engine, glm::vec2 screen, HitVariant variant,
                    std::string_view cameraTag = "MainCamera");
inline GameObject* hitTestBody(Engine& engine, glm::vec2 screen) {
  return hitTest(engine, screen, HitVariant::Body);
}
inline GameObject* hitTestCollider(Engine& engine, glm::vec2 screen,
                                   std::string_view cameraTag = "MainCamera") {
  return hitTest(engine, screen, HitVariant::Collider, cameraTag);
}

// The polling form: runs `fn(const Touch&)` for each touch of the current
// frame that began or moved, in list order (stationary, ended and cancelled
// touches are skipped).
template <class Fn>
void forEachFreshTouch(Engine& engine, Fn&& fn);

// The polling form with the hit test: runs `fn(const Touch&)` for each touch
// that began or moved this frame and whose ray from the main camera hits
// `target` (body variant). Returns how many did. A null target matches
// nothing. Typical use in update():
//   forEachTouchOn(engine(), me, [&](const Touch&) { react(); });
template <class Fn>
int forEachTouchOn(Engine& engine, const GameObject* target, Fn&& fn);

}  // namespace pb

#include "platform/input/hit_test_inl.h"
