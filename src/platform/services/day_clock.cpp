/*
 * Shows the system's local time until set() pairs a chosen time with the game clock's reading,
 * then adds the whole game seconds passed since.
 */
#include "platform/services/day_clock.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace pb {

DateTime DayClock::now() const {
  if (!setAt_) return systemLocalTime();
  double since = clock_.time - *setAt_;
  return setTo_.plusSeconds(static_cast<std::int64_t>(std::floor(since)));
}

void DayClock::set(DateTime t) {
  setTo_ = t;
  setAt_ = clock_.time;
}

DateTime systemLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_sec can be 60 in a leap second, which DateTime::from refuses.
  auto t = DateTime::from(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, std::min(local.tm_sec, 59));
  return t.value_or(DateTime::earliest());
}

}  // namespace pb
