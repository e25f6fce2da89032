#pragma once

#include <filesystem>

struct SDL_Surface;

namespace pb {

// Writes an SDL surface of any pixel format as a PNG file (see png_file.h);
// false when it cannot, with the reason in SDL_GetError.
bool writeSurfacePng(SDL_Surface* surface, const std::filesystem::path& file);

}  // namespace pb
