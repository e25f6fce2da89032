#pragma once

#include <filesystem>

struct SDL_Surface;

namespace pb {

// Writes a picture as a PNG file. Screenshots favour speed over size: the
// fastest compression, one cheap row filter. False when the file cannot be
// written, with the reason in SDL_GetError.
bool writePng(SDL_Surface* surface, const std::filesystem::path& file);

}  // namespace pb
