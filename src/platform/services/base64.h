#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64Encode(std::span<const std::uint8_t> bytes);
// Nothing for a text that is not Base64 in that form: a character outside
// the alphabet, a length that is not a multiple of 4, misplaced padding.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace pb
