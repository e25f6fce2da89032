#pragma once

#include <filesystem>

#include "platform/assets/picture_codec.h"

namespace pb {

// Writes rows of RGBA pixels as a PNG file. Screenshots favour speed over
// size: the fastest compression, one cheap row filter. False when the file
// cannot be written.
bool writePng(const RgbaRows& rows, const std::filesystem::path& file);

}  // namespace pb
