#pragma once

#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/input_state.h"
#include "platform/input/gesture_events.h"

namespace pb {

class GestureHub;

// Turns each frame's touch list into gesture events on the GestureHub. One
// per scene; its thresholds are its settings. Time comes from the engine
// clock (passed in to recognize), so a scripted run repeats exactly.
//
// Per finger, in list order within a frame:
//   touch-down  when it lands
//   drag        in every frame in which it moves while it is the only finger
//               on the screen and has travelled more than tapTravel since it
//               landed, whatever its age (delta: since the previous drag
//               event; the first one counts from the landing point, so the
//               sum of deltas is the whole movement)
//   multi-tap   when it lifts within tapTime without having travelled more
//               than tapTravel; tapCount grows while taps follow one another
//               within doubleTapInterval and near each other
//   short-tap   for such a tap held no longer than shortTapTime
//   double-tap  for the second tap of a series
//   charging    every frame while it is held longer than chargeStart within
//               tapTravel of its landing point; the charge grows by
//               chargeRate per second from 0 and stops at 1
//   charge-end  when a finger that was charging lifts (or is cancelled) or
//               leaves its tap area, which makes it a drag
class GestureRecognizer : public Component {
 public:
  float tapTravel = 25.0f;          // pixels a tap may travel; beyond it the finger drags
  float tapTime = 0.8f;             // seconds: longest press that still counts as a tap
  float shortTapTime = 0.3f;        // seconds: longest press that is a short tap
  float doubleTapInterval = 0.35f;  // seconds from one tap's lift to the next tap's landing
  float chargeStart = 0.4f;         // seconds held before charging begins
  float chargeRate = 1.0f;          // charged fraction gained per second of charging

  // Raises the events of one frame whose touch list is `touches`, at game
  // time `now` (seconds).
  void recognize(const std::vector<Touch>& touches, double now, GestureHub& hub);

  void onEnable() override;
  void onDisable() override;

 private:
  struct Press {
    int finger;
    glm::vec2 start;
    glm::vec2 lastDrag;  // position at the previous drag event
    double downTime;
    bool charging = false;
    bool tooFar = false;  // travelled beyond tapTravel at some point
  };
  Press* find(int finger);
  // A finger already down, in a frame in which it is still listed.
  void follow(Press& p, const Touch& t, double now, int fingers, GestureHub& hub);
  // A finger that lifts or is cancelled: its charge ends, and it may be a tap.
  void lift(Press press, const Touch& t, double now, int fingers, GestureHub& hub);
  ChargeEvent chargeOf(const Touch& t, double held, int fingers) const;
  std::unordered_map<int, Press> presses_;  // by finger
  // The last tap, for tap series and double taps.
  double lastTapTime_ = -1e9;
  glm::vec2 lastTapPos_{0.0f};
  int tapSeries_ = 0;
  bool forget_ = false;  // drop the presses before the next frame (it was switched off)
};

}  // namespace pb
