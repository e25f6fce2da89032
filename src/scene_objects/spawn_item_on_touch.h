#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/input/gesture_subscription.h"

namespace pb {

// An object that makes a copy of a template when it is tapped, at most once
// per respawn time (a tree that drops an apple, a hen that lays an egg). The
// copy keeps the template's own place and rotation; whatever it does after
// comes from its own components.
class SpawnItemOnTouch : public Component {
 public:
  ObjectRef gameObjectToStart;  // template copied on a tap
  float ReSpawnTimer = 5;       // seconds after a copy before a tap makes the next one

  // The short-tap handler and the whole reaction (screen pixels).
  void OnShortTap(glm::vec2 pos);

  void onEnable() override;
  void onDisable() override;
  void start() override;

 private:
  ObjectRef item_;
  double lastCopyTime_ = 0;  // game clock seconds of the last copy
  GestureSubscription gestures_{*this};
};

}  // namespace pb
