#pragma once

union SDL_Event;

namespace pb {

// The time a window's loop goes by, and its way of waiting: seconds on a
// steady clock, and a wait for the window's next event that ends at a given
// time. The desktop's clock is the real one; a test's may jump to the time
// asked instead of waiting, so a long windowed session plays at full speed
// with the same frame times.
class WindowClock {
 public:
  virtual ~WindowClock() = default;
  virtual double now() = 0;
  // Waits for an event until the clock reads `until` (at least briefly);
  // true with the event in `e`, false when the time came first.
  virtual bool waitEvent(SDL_Event& e, double until) = 0;
};

}  // namespace pb
