#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/input/gesture_events.h"
#include "platform/input/gesture_subscription.h"

namespace pb {

// What sets the two frame-animated tap figures apart.
struct SpriteTapStyle {
  // true: answers gesture events (a tap, a finger landing, each drag frame);
  // false: reads the touch list every frame (a finger landing or moving).
  bool gestures;
  // A puff from the child "dust" at every reaction, and the clip repeated
  // for as long as the dust lasts.
  bool dust;
};

// A frame-animated figure that comes alive when a finger touches it: its
// sprite animator plays the default clip, its sound starts and, when the
// scene asks for copies, by chance a copy of a template appears at its place.
// A figure whose clip still plays ignores every touch. The kinds below differ
// only in their SpriteTapStyle and in the settings they offer.
class SpriteTapReaction : public Component {
 public:
  ObjectRef gameObjectToStart;   // template copied on a successful touch; none: no copy
  float templateTurnY = 0;       // y of the raw quaternion written to the template
  bool RandomSpawnItem = false;  // copies are made only when set
  int RandomSpawnRate = 3;       // one copy in this many touches; below 1 counts as 1

  void OnShortTap(const TapEvent& tap);
  void OnShortTapDown(glm::vec2 tap);
  void OnDrag(const DragEvent& dragInfo);
  // The reaction to one screen point (pixels).
  void TapSelect(glm::vec2 pos);

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;
  double nextChangeIn() const override {
    return kNoChangeDue;
  }  // answers only touches and its dust

 protected:
  explicit SpriteTapReaction(const SpriteTapStyle& style) : style_(style) {}

 private:
  void react(GameObject& figure);

  const SpriteTapStyle style_;
  ObjectRef figure_;  // its own object, taken at start
  GestureSubscription gestures_{*this};
};

// The scene kind "StartAnimationTouch": answers taps, landing fingers and
// drags, and may make copies.
class SpriteOnTap : public SpriteTapReaction {
 public:
  SpriteOnTap() : SpriteTapReaction({.gestures = true, .dust = false}) {}
};

// The scene kind "StartAnimationTouchAndPartikel": reads the touch list, puffs
// dust from its child "dust" and keeps its clip repeating while the dust lasts.
class SpriteWithDustOnTouch : public SpriteTapReaction {
 public:
  SpriteWithDustOnTouch() : SpriteTapReaction({.gestures = false, .dust = true}) {}
};

}  // namespace pb
