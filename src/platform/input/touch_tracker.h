#pragma once

#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "platform/core/input_state.h"

namespace pb {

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
  std::vector<Finger> fingers_;               // in the order they landed
  std::unordered_map<int, size_t> onScreen_;  // the fingers not lifted, by id
  void index();
};

}  // namespace pb
