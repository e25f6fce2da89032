#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pb {

// A local date and time of day to the second, from 1 January of year 1,
// 00:00:00 (the earliest) to the end of year 9999.
struct DateTime {
  std::int64_t seconds = 0;  // since 0001-01-01 00:00:00

  // Nothing for a day or time that does not exist (30 February, 24:00:00).
  static std::optional<DateTime> from(int year, int month, int day, int hour = 0, int minute = 0,
                                      int second = 0);
  static DateTime earliest() { return {}; }

  DateTime plusSeconds(std::int64_t s) const { return {seconds + s}; }
  auto operator<=>(const DateTime&) const = default;
};

// Days (with fraction) from `from` to `to`; negative when `to` is earlier.
double daysBetween(DateTime from, DateTime to);

// The text form, "yyyy-MM-dd HH:mm:ss" ("0001-01-01 00:00:00" the earliest).
std::string formatDateTime(DateTime t);
// Reads the text form back; a "T" may stand for the space. Nothing for any
// other text.
std::optional<DateTime> parseDateTime(std::string_view text);

}  // namespace pb
