#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/input/gesture_events.h"
#include "platform/input/gesture_subscription.h"

namespace pb {

// An object that starts the scene named after it when tapped: a tap whose
// nearest hit (main camera, body variant) is this object hands that scene to
// the loader scene through the level carrier.
class LoadLevel : public Component {
 public:
  // Hands off to the scene named after this component's object.
  void LoadThisLevel();
  // Runs the hit test at a screen position; loads on a hit of this object.
  void TapSelect(glm::vec2 screen);
  void OnMultiTap(const TapEvent& tap);

  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  ObjectRef me;  // own object, recorded when it starts
  GestureSubscription gestures_{*this};
};

}  // namespace pb
