#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/input/gesture_events.h"

namespace pb {

// A frame-animated figure that comes alive when a finger taps it, lands on it
// or drags over it: its sprite animator plays the default clip, its sound
// starts and, by chance, a copy of a template appears at its place. A figure
// whose clip still plays ignores every touch.
class StartAnimationTouch : public Component {
 public:
  ObjectRef gameObjectToStart;          // template copied on a successful touch; none: no copy
  float gameObjectToStartRoationY = 0;  // y of the raw quaternion written to the template
  bool RandomSpawnItem = false;         // copies are made only when set
  int RandomSpawnRate = 3;              // one copy in this many touches; below 1 counts as 1

  void OnShortTap(const TapEvent& tap);
  void OnShortTapDown(glm::vec2 tap);
  void OnDrag(const DragEvent& dragInfo);
  // The reaction to one screen point (pixels).
  void TapSelect(glm::vec2 pos);

  void onEnable() override;
  void onDisable() override;
  void start() override;

 private:
  ObjectRef me;
};

}  // namespace pb
