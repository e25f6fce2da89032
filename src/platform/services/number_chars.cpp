#include "platform/services/number_chars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pb {

#if defined(__cpp_lib_to_chars)

std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
std::from_chars_result floatFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
std::to_chars_result floatToChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result floatToChars(char* first, char* last, double value) {
  return std::to_chars(first, last, value);
}

#else

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithNoCase(const char* p, const char* last, const char* word) {
  for (; *word; ++p, ++word)
    if (p == last || (*p | 0x20) != *word) return false;
  return true;
}

// The length of the longest number form at the start of [first, last), 0 for none.
std::size_t numberLength(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (startsWithNoCase(p, last, "infinity")) return std::size_t(p + 8 - first);
  if (startsWithNoCase(p, last, "inf")) return std::size_t(p + 3 - first);
  if (startsWithNoCase(p, last, "nan")) {
    p += 3;
    // "nan(chars)" only with the closing bracket.
    const char* q = p;
    if (q != last && *q == '(') {
      ++q;
      while (q != last && (isDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_'))
        ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    return std::size_t(p - first);
  }
  const char* digitsStart = p;
  while (p != last && isDigit(*p)) ++p;
  bool whole = p != digitsStart;
  bool fraction = false;
  if (p != last && *p == '.') {
    const char* q = p + 1;
    while (q != last && isDigit(*q)) ++q;
    fraction = q != p + 1;
    if (whole || fraction) p = q;
  }
  if (!whole && !fraction) return 0;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    const char* expDigits = q;
    while (q != last && isDigit(*q)) ++q;
    if (q != expDigits) p = q;
  }
  return std::size_t(p - first);
}

template <class T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
  std::size_t n = numberLength(first, last);
  if (n == 0) return {first, std::errc::invalid_argument};
  std::string text(first, n);
  char* end = nullptr;
  errno = 0;
  T v;
  if constexpr (std::is_same_v<T, float>)
    v = std::strtof(text.c_str(), &end);
  else
    v = std::strtod(text.c_str(), &end);
  if (errno == ERANGE) return {first + n, std::errc::result_out_of_range};
  value = v;
  return {first + n, std::errc()};
}

template <class T>
T readBack(const char* text) {
  if constexpr (std::is_same_v<T, float>)
    return std::strtof(text, nullptr);
  else
    return std::strtod(text, nullptr);
}

template <class T>
std::to_chars_result toChars(char* first, char* last, T value) {
  char buf[64];
  int n = 0;
  if (value != value || value - value != value - value) {
    // nan and the infinities, written as std::to_chars writes them.
    n = std::snprintf(buf, sizeof buf, "%s",
                      value != value ? (std::signbit(value) ? "-nan" : "nan")
                                     : (value < 0 ? "-inf" : "inf"));
  } else {
    constexpr int most = std::is_same_v<T, float> ? 9 : 17;
    for (int digits = 1; digits <= most; ++digits) {
      n = std::snprintf(buf, sizeof buf, "%.*g", digits, double(value));
      if (readBack<T>(buf) == value) break;
    }
  }
  if (n <= 0 || n > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buf, std::size_t(n));
  return {first + n, std::errc()};
}

}  // namespace

std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
  return fromChars(first, last, value);
}
std::from_chars_result floatFromChars(const char* first, const char* last, double& value) {
  return fromChars(first, last, value);
}
std::to_chars_result floatToChars(char* first, char* last, float value) {
  return toChars(first, last, value);
}
std::to_chars_result floatToChars(char* first, char* last, double value) {
  return toChars(first, last, value);
}

#endif

}  // namespace pb
