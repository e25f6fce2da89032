/*
 * Reads integers and floats by trimming white space, checking the form by hand and only then
 * converting with the from_chars functions. The hand check decides what counts as a number, and
 * the conversion adds the range test. A value comes back only when both used up all the trimmed
 * text.
 */
#include "platform/services/decimal.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/services/number_chars.h"

namespace pb {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view t) {
  while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
  while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
  return t;
}

// Skips a run of digits from `i`; true when there was at least one.
bool digits(std::string_view t, size_t& i) {
  size_t start = i;
  while (i < t.size() && isDigit(t[i])) ++i;
  return i > start;
}

// 1 for a leading sign, else 0.
size_t signLength(std::string_view t) { return !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0; }

}  // namespace

std::optional<int> parseDecimalInt(std::string_view text) {
  std::string_view t = trimmed(text);
  size_t i = signLength(t);
  // from_chars takes no "+", so it is dropped here; with `i` back at 0, a second sign as in "+-5"
  // is left for digits to refuse.
  if (!t.empty() && t.front() == '+') {
    t.remove_prefix(1);
    i = 0;
  }
  if (!digits(t, i) || i != t.size()) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // A value outside the int range, such as 2147483648, is refused here.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::optional<float> parseDecimalFloat(std::string_view text) {
  std::string_view t = trimmed(text);
  // The form is checked here; from_chars would also take "inf" and "nan".
  size_t i = signLength(t);
  if (!t.empty() && t.front() == '+') {
    t.remove_prefix(1);
    i = 0;
  }
  bool whole = digits(t, i);
  bool fraction = false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    fraction = digits(t, i);
  }
  // Digits on one side of the point are enough, so "5." and ".5" pass but "." does not.
  if (!whole && !fraction) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits(t, i)) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  float value = 0.0f;
  auto [end, ec] = floatFromChars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace pb
