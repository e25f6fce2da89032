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

}  // namespace pb
