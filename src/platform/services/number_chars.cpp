#include "platform/services/number_chars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pb {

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
  errno = 0;
  T v;
  if constexpr (std::is_same_v<T, float>)
    v = std::strtof(text.c_str(), nullptr);
  else
    v = std::strtod(text.c_str(), nullptr);
  // The C library also says "out of range" for the tiny numbers that it
  // reads right but with fewer digits; only a number past the largest, or
  // one that came out as zero, is out of range.
  if (errno == ERANGE && (std::isinf(v) || v == 0))
    return {first + n, std::errc::result_out_of_range};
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

// The number in the fewest significant digits that read back exactly, in
// the shorter of the plain and the exponent form (the plain one when they
// are as long), as std::to_chars writes it.
template <class T>
std::string shortest(T value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  constexpr int most = std::is_same_v<T, float> ? 9 : 17;
  char sci[64];
  for (int digits = 1; digits <= most; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, double(value));
    if (readBack<T>(sci) == value) break;
  }
  // sci: [-]d[.ddd]e(+|-)XX
  std::string text = sci;
  std::string sign = text[0] == '-' ? "-" : "";
  if (!sign.empty()) text.erase(0, 1);
  std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  int exponent = std::atoi(text.c_str() + e + 1);
  std::string digits = mantissa.substr(0, 1) + (mantissa.size() > 2 ? mantissa.substr(2) : "");
  std::string plain;
  if (exponent >= 0) {
    if (int(digits.size()) <= exponent + 1) {
      // A whole number: of the texts that long, the one nearest the value
      // is its exact digits.
      char whole[400];
      std::snprintf(whole, sizeof whole, "%.0f", std::fabs(double(value)));
      plain = whole;
    } else {
      plain = digits.substr(0, std::size_t(exponent + 1)) + "." +
              digits.substr(std::size_t(exponent + 1));
    }
  } else {
    plain = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
  }
  return sign + (plain.size() <= text.size() ? plain : text);
}

template <class T>
std::to_chars_result toChars(char* first, char* last, T value) {
  std::string text = shortest(value);
  if (std::ptrdiff_t(text.size()) > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

}  // namespace

namespace detail {

std::from_chars_result cFloatFromChars(const char* first, const char* last, float& value) {
  return fromChars(first, last, value);
}
std::from_chars_result cFloatFromChars(const char* first, const char* last, double& value) {
  return fromChars(first, last, value);
}
std::to_chars_result cFloatToChars(char* first, char* last, float value) {
  return toChars(first, last, value);
}
std::to_chars_result cFloatToChars(char* first, char* last, double value) {
  return toChars(first, last, value);
}

}  // namespace detail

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

std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
  return detail::cFloatFromChars(first, last, value);
}
std::from_chars_result floatFromChars(const char* first, const char* last, double& value) {
  return detail::cFloatFromChars(first, last, value);
}
std::to_chars_result floatToChars(char* first, char* last, float value) {
  return detail::cFloatToChars(first, last, value);
}
std::to_chars_result floatToChars(char* first, char* last, double value) {
  return detail::cFloatToChars(first, last, value);
}

#endif

}  // namespace pb
