#include "platform/render/png_file.h"

#include <SDL.h>

#include <cstdio>

#include "platform/assets/picture_codec.h"

namespace pb {

bool writePng(SDL_Surface* surface, const std::filesystem::path& file) {
  if (!surface) return false;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return false;
  std::vector<std::uint8_t> bytes = encodePng(
      RgbaRows{rgba->w, rgba->h, static_cast<const std::uint8_t*>(rgba->pixels), rgba->pitch},
      PngSpeed::Fast);
  SDL_FreeSurface(rgba);
  if (bytes.empty()) return false;
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0) ok = false;
  if (!ok) std::remove(file.c_str());
  return ok;
}

}  // namespace pb
