#pragma once

#include <cstdint>

namespace pb {

// Game time, set by the frame driver: real frame times in a window, a fixed
// step in tests and headless runs. Logic never reads the wall clock.
struct FrameClock {
  double deltaTime = 1.0 / 60.0;  // seconds the previous frame took
  double time = 0.0;              // seconds since the game started, as of this frame
  std::uint64_t frame = 0;        // number of the current frame, from 0
};

// The one tolerance of every "is it due yet / is it still playing" test of
// game times: game time is a sum of frame times, so a moment that whole
// frames reach exactly may be missed by a rounding error.
constexpr double kTimeTolerance = 1e-6;  // seconds

// Whether the moment `due` has come at game time `now` (seconds).
inline bool timeReached(double now, double due) { return now + kTimeTolerance >= due; }
// Whether a span `t` is no longer than `limit` (seconds).
inline bool timeWithin(double t, double limit) { return t <= limit + kTimeTolerance; }
// Whether something that began at `start` and lasts `length` seconds still
// runs at `now`.
inline bool stillRunning(double now, double start, double length) {
  return !timeReached(now, start + length);
}

}  // namespace pb
