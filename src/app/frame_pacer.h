#pragma once

#include <optional>

namespace pb {

// When a window's frames run and how much game time each one is worth. Times
// are seconds on the caller's clock (any steady clock; tests pass their own),
// so the policy itself never reads the time:
//   - the first frame runs at once and counts as one frame's time;
//   - while anything moves, frames come at the frame rate, and a long frame
//     (the machine was busy) counts as at most kLongestFrame;
//   - when two frames in a row asked for no next frame, the game rests: what
//     reacts to another's change has had its frame, so the next one is due
//     when the game's next change is (at most kLongestRest away), and all of
//     the rest is game time, so timers stay true;
//   - input brings a resting frame forward to a frame's time after the last;
//   - a fixed frame time (a repeatable run) keeps game time in step with the
//     clock only at the frame rate, so such a run never rests.
class FramePacer {
 public:
  static constexpr double kLongestFrame = 0.1;  // seconds
  // Seconds a resting window sleeps at most: an idle game wakes this often.
  static constexpr double kLongestRest = 0.5;

  explicit FramePacer(std::optional<double> fixedDt = {}) : fixedDt_(fixedDt) {}

  // When the next frame is due at `fps` frames a second. `mustDraw`: the
  // next picture must be drawn whatever the game says (no rest); `input`:
  // input came since the last frame.
  double due(int fps, bool mustDraw, bool input) const;
  // Starts a frame at `now`; returns its time step in seconds.
  double start(double now, int fps);
  // The frame just run asks for its next change in `nextChange` seconds
  // (0: in the next frame).
  void ran(double nextChange);
  // Until `now` no frame could run (the app was in the background): that
  // time is no game time.
  void hold(double now) { last_ = now; }
  // Two frames in a row asked for no next frame.
  bool resting() const { return restful_ >= 2; }

 private:
  std::optional<double> fixedDt_;
  bool first_ = true;
  double last_ = 0.0;      // when the last frame started
  int restful_ = 0;        // frames in a row that asked for no next frame
  double nextChange_ = 0;  // seconds from the last frame to its next change
};

}  // namespace pb
