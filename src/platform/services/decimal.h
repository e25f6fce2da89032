#pragma once

#include <optional>
#include <string_view>

namespace pb {

// Numbers in texts from outside (a server's answer), read the same on every
// machine whatever its regional settings: "." is the decimal point. White
// space (spaces, tabs, line breaks) around the number is ignored; anything
// else makes the text not a number.

// An optional sign and decimal digits, within the 32-bit range.
std::optional<int> parseDecimalInt(std::string_view text);
// An optional sign, digits with an optional decimal point, an optional
// exponent ("1e3", "-2.5E-1", ".5"); finite 32-bit floats only.
std::optional<float> parseDecimalFloat(std::string_view text);

}  // namespace pb
