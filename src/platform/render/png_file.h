#pragma once

#include <filesystem>
#include <string>

#include "platform/assets/picture_codec.h"

namespace pb {

// Writes rows of RGBA pixels as a PNG file. Screenshots favour speed over
// size: the fastest compression, one cheap row filter. False when the file
// cannot be written, with the reason in `why` (if given).
bool writePng(const RgbaRows& rows, const std::filesystem::path& file,
              std::string* why = nullptr);

}  // namespace pb
