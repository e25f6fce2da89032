#pragma once

#include <glm/glm.hpp>

namespace pb {

// The records the gesture recognizer hands to subscribers. Screen positions
// are pixels, origin top left, y down (see camera.h).

// One tap: a finger that went down and came up again without travelling.
struct TapEvent {
  glm::vec2 position{0.0f};       // where the finger lifted
  glm::vec2 startPosition{0.0f};  // where it went down
  int tapCount = 1;               // 1, 2, 3... within a quick series of taps
  int fingerCount = 1;            // fingers on the screen when it lifted
  int fingerId = 0;
  double duration = 0.0;  // seconds the finger was down
};

// One frame of a one-finger drag.
struct DragEvent {
  glm::vec2 position{0.0f};  // the finger's current position
  glm::vec2 delta{0.0f};     // pixels moved since the previous drag event
  int fingerCount = 1;
  bool isFlick = false;  // the finger lifted in this frame
  bool isMouse = false;  // the finger is the desktop mouse
  int fingerIndex = 0;   // the finger's id
};

// One frame of a held press, or its end.
struct ChargeEvent {
  float charge = 0.0f;  // charged fraction, 0..1
  glm::vec2 position{0.0f};
  int fingerCount = 1;
  int fingerId = 0;
  double heldTime = 0.0;  // seconds since the finger went down
};

}  // namespace pb
