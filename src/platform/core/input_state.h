#pragma once

#include <glm/glm.hpp>
#include <vector>

namespace pb {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen in the current frame. Screen positions are pixels
// with the origin at the top left and y growing downwards, as the platform
// reports touches; cameras convert them once when they build a ray.
struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};  // movement since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// Raw input of the current frame, filled by the frame driver.
struct InputState {
  std::vector<Touch> touches;  // in the order the fingers went down
  bool backKeyDown = false;    // the back key (Escape on desktop) is held this frame
  int screenWidth = 1280;      // pixels
  int screenHeight = 720;
};

}  // namespace pb
