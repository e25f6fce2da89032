#include "platform/render/png_file.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
  if (bytes.empty()) {
    SDL_SetError("the picture could not be encoded as PNG");
    return false;
  }
  // A failed write leaves its own reason, not one left over from an earlier
  // call, for the caller to report.
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    SDL_SetError("%s", std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  int why = ok ? 0 : errno;
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    why = errno;
  }
  if (!ok) {
    SDL_SetError("%s", std::strerror(why));
    std::remove(file.c_str());
  }
  return ok;
}

}  // namespace pb
