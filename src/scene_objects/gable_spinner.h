#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/input/gesture_events.h"
#include "platform/input/gesture_subscription.h"

namespace pb {

// A figure on a gable (a weather-vane rooster, an owl): every tap on it starts
// its sound again, and it spins about its own vertical axis at 4 radians a
// second for as long as that sound plays. It stops wherever it is.
class GableSpinner : public Component {
 public:
  void OnShortTap(const TapEvent& tap);
  // The reaction to one screen point (pixels).
  void TapSelect(glm::vec2 pos);

  // The scene must give it a sound source.
  void checkScene() const;
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

 private:
  ObjectRef figure_;
  GestureSubscription gestures_{*this};
};

}  // namespace pb
