#include "platform/render/sdl/surface_png.h"

#include <SDL.h>

#include <string>

#include "platform/render/png_file.h"

namespace pb {

bool writeSurfacePng(SDL_Surface* surface, const std::filesystem::path& file) {
  if (!surface) return false;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return false;
  std::string why;
  bool ok = writePng(
      RgbaRows{rgba->w, rgba->h, static_cast<const std::uint8_t*>(rgba->pixels), rgba->pitch},
      file, &why);
  SDL_FreeSurface(rgba);
  // The write's own reason for whoever reports it, not one an earlier call
  // left behind.
  if (!ok) SDL_SetError("%s", why.c_str());
  return ok;
}

}  // namespace pb
