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

// Turns finger events (down, move, up) into the touch list of each frame:
// a finger is Began in the frame it lands, Moved or Stationary while it
// stays, and Ended in the frame it lifts, after which it is gone.
class TouchTracker {
 public:
  void down(int finger, glm::vec2 pos);
  void move(int finger, glm::vec2 pos);
  void up(int finger);
  void cancelAll();
  // Builds the touch list for the frame and prepares the next one.
  std::vector<Touch> frame();
  bool empty() const { return fingers_.empty(); }

 private:
  struct Finger {
    int id;
    glm::vec2 pos;
    glm::vec2 reported;  // position in the last frame's list
    bool isNew = true;
    bool lifted = false;
    bool cancelled = false;
  };
  std::vector<Finger> fingers_;
};

}  // namespace pb
