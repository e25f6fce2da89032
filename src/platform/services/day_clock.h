#pragma once

#include <optional>

#include "platform/services/date_time.h"
#include "platform/services/frame_clock.h"

namespace pb {

// The local date and time the game sees (engine service). It is the
// machine's clock unless a time was set (tests, the player's --now): from
// then on it runs from that time with the game clock, so a scripted run sees
// the same times every run.
class DayClock {
 public:
  explicit DayClock(const FrameClock& clock) : clock_(clock) {}

  DateTime now() const;
  // From now on the clock shows `t` plus the game time since this call.
  void set(DateTime t);
  void useSystemClock() { setAt_.reset(); }

 private:
  const FrameClock& clock_;
  DateTime setTo_;
  std::optional<double> setAt_;  // game clock when set, seconds
};

// The machine's local date and time, to the second.
DateTime systemLocalTime();

}  // namespace pb
