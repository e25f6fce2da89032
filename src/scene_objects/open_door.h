#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/input/gesture_events.h"
#include "platform/input/gesture_subscription.h"

namespace pb {

// Something that opens (a door, a gate, a lid): every tap on it flips its goal
// between where it stood when the scene started and a marker, and starts its
// sound again from the beginning. It slides toward the goal at 30 world units
// a second and stops exactly on it; a tap during travel turns it round.
class OpenDoor : public Component {
 public:
  ObjectRef OpenPos;  // marker whose world position, read every frame, is the open place

  void OnShortTap(const TapEvent& tap);
  // The reaction to one screen point (pixels).
  void TapSelect(glm::vec2 pos);
  bool isOpen() const { return open_; }

  // The scene must give it its marker and a sound source.
  void checkScene() const;
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

 private:
  ObjectRef door_;
  glm::vec3 closedPos_{0.0f};  // world position at start
  bool open_ = false;          // goal: true the marker, false closedPos_
  GestureSubscription gestures_{*this};
};

}  // namespace pb
