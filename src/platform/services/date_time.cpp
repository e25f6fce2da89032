/*
 * Turns calendar dates into seconds since 0001-01-01 00:00:00 and back, with the chrono calendar
 * supplying month lengths and leap years. Parsing reads the fields from left to right through one
 * shared position. It leaves the range checks to DateTime::from, so parsed text and plain numbers
 * pass the same test.
 */
#include "platform/services/date_time.h"

#include <chrono>
#include <cstdio>

namespace pb {
namespace {

using namespace std::chrono;

constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t dayNumber(const year_month_day& ymd) {
  return (sys_days(ymd) - sys_days(year(1) / January / 1)).count();
}

// Reads `width` digits at `i`.
bool number(std::string_view t, size_t& i, size_t width, int& out) {
  if (i + width > t.size()) return false;
  out = 0;
  for (size_t k = 0; k < width; ++k) {
    char c = t[i + k];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  i += width;
  return true;
}

// Leaves `i` where it was on a mismatch, which lets parseDateTime try a space and then a "T" at
// the same place.
bool literal(std::string_view t, size_t& i, char c) {
  if (i >= t.size() || t[i] != c) return false;
  ++i;
  return true;
}

}  // namespace

std::optional<DateTime> DateTime::from(int y, int mo, int d, int h, int mi, int s) {
  // The ranges come first because the chrono month and day types hold only small unsigned values;
  // ok() then refuses days such as 30 February.
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
  year_month_day ymd{year(y), month(unsigned(mo)), day(unsigned(d))};
  if (!ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
  return DateTime{dayNumber(ymd) * kSecondsPerDay + h * 3600 + mi * 60 + s};
}

double daysBetween(DateTime from, DateTime to) {
  return double(to.seconds - from.seconds) / double(kSecondsPerDay);
}

std::string formatDateTime(DateTime t) {
  std::int64_t days = t.seconds / kSecondsPerDay, rest = t.seconds % kSecondsPerDay;
  // Division rounds toward zero, so a negative count needs a step back: -1 second becomes day -1
  // with 86399 seconds left, which is 23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  year_month_day ymd{sys_days(year(1) / January / 1) + std::chrono::days(days)};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", int(ymd.year()),
                unsigned(ymd.month()), unsigned(ymd.day()), int(rest / 3600), int(rest / 60 % 60),
                int(rest % 60));
  return text;
}

std::optional<DateTime> parseDateTime(std::string_view t) {
  size_t i = 0;
  int y, mo, d, h, mi, s;
  if (!number(t, i, 4, y) || !literal(t, i, '-') || !number(t, i, 2, mo) || !literal(t, i, '-') ||
      !number(t, i, 2, d))
    return std::nullopt;
  if (!(literal(t, i, ' ') || literal(t, i, 'T'))) return std::nullopt;
  if (!number(t, i, 2, h) || !literal(t, i, ':') || !number(t, i, 2, mi) || !literal(t, i, ':') ||
      !number(t, i, 2, s) || i != t.size())
    return std::nullopt;
  return DateTime::from(y, mo, d, h, mi, s);
}

}  // namespace pb
