/*
 * Polls the frame's touch list directly, without the gesture channels, and optionally keeps only
 * touches whose ray hits a given object.
 */
#pragma once

// Template bodies of hit_test.h.

#include "platform/core/engine.h"
#include "platform/input/camera.h"

namespace pb {

inline bool isFreshTouch(const Touch& t) {
  return t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved;
}

template <class Fn>
void forEachFreshTouch(Engine& engine, Fn&& fn) {
  const std::vector<Touch>& touches = engine.input().touches;
  for (size_t i = 0; i < touches.size(); ++i)
    if (isFreshTouch(touches[i])) fn(touches[i]);
}

template <class Fn>
int forEachTouchOn(Engine& engine, const GameObject* target, Fn&& fn) {
  // hitTest returns nullptr for a miss, so without this check a null target would match every
  // touch that hits nothing.
  if (!target) return 0;
  Camera* camera = Camera::main(engine);
  if (!camera) return 0;
  PhysicsWorld& world = engine.service<PhysicsWorld>();
  int hits = 0;
  forEachFreshTouch(engine, [&](const Touch& t) {
    if (hitTest(world, *camera, t.position, HitVariant::Body) == target) {
      ++hits;
      fn(t);
    }
  });
  return hits;
}

}  // namespace pb
