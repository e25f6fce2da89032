#pragma once

#include <charconv>
#include <type_traits>

namespace pb {

// std::from_chars and std::to_chars for every number type. Where the
// standard library lacks them for floating point (libc++ 13, the browser
// build's), the C library's conversions stand in: the same forms are read
// (an optional '-', decimal digits with an optional point and exponent,
// "inf", "nan"; no white space, no '+'), and a number is written as the
// shortest text that reads back as exactly that number.
std::from_chars_result floatFromChars(const char* first, const char* last, float& value);
std::from_chars_result floatFromChars(const char* first, const char* last, double& value);
std::to_chars_result floatToChars(char* first, char* last, float value);
std::to_chars_result floatToChars(char* first, char* last, double value);

namespace detail {
// The stand-ins on the C library, built everywhere so that the desktop's
// tests hold them to the standard library's answers.
std::from_chars_result cFloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result cFloatFromChars(const char* first, const char* last, double& value);
std::to_chars_result cFloatToChars(char* first, char* last, float value);
std::to_chars_result cFloatToChars(char* first, char* last, double value);
}  // namespace detail

template <class T>
std::from_chars_result numberFromChars(const char* first, const char* last, T& value) {
  if constexpr (std::is_floating_point_v<T>)
    return floatFromChars(first, last, value);
  else
    return std::from_chars(first, last, value);
}

template <class T>
std::to_chars_result numberToChars(char* first, char* last, T value) {
  if constexpr (std::is_floating_point_v<T>)
    return floatToChars(first, last, value);
  else
    return std::to_chars(first, last, value);
}

}  // namespace pb
