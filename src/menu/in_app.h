#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/input/gesture_subscription.h"

namespace pb {

// The level picker on the menu's level holder: a short or double tap whose
// nearest collider (main camera) carries a Level marker starts that level.
// The camera's x is stored under "CameraXPos" first.
class InApp : public Component {
 public:
  void OnShortTap(glm::vec2 screen);
  void OnDoubleTap(glm::vec2 screen);
  // Picks the level under the screen position, if any.
  void TapSelect(glm::vec2 screen);
  // Starts the level of this picture: through the loader scene when the
  // scene holds a level carrier, directly otherwise.
  void LoadLevel(GameObject& level);

  void onEnable() override;
  void onDisable() override;

 private:
  GestureSubscription gestures_{*this};
};

inline constexpr const char* kCameraXPosKey = "CameraXPos";

}  // namespace pb
