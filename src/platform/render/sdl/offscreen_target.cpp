/*
 * Pairs a surface in memory with a software renderer that draws into it; single pixels and PNG
 * files are read from that surface.
 */
#include "platform/render/sdl/offscreen_target.h"

#include <SDL.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/render/sdl/surface_png.h"

namespace pb {

OffscreenTarget::OffscreenTarget(int width, int height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface_) throw std::runtime_error(std::string("no offscreen picture: ") + SDL_GetError());
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    // A constructor that throws gets no destructor call, so the surface is freed here.
    SDL_FreeSurface(surface_);
    throw std::runtime_error(std::string("no offscreen renderer: ") + SDL_GetError());
  }
}

OffscreenTarget::~OffscreenTarget() {
  // The renderer draws into the surface and must go before it.
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
}

int OffscreenTarget::width() const { return surface_->w; }
int OffscreenTarget::height() const { return surface_->h; }

glm::u8vec4 OffscreenTarget::pixel(int x, int y) const {
  // Alpha is 0 here too, unlike an opaque black pixel.
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
  // Rows are pitch bytes apart, which may be more than width * 4.
  const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
  Uint32 v;
  // Copied out whole, then split by the surface's format, so the machine's byte order does not
  // matter.
  std::memcpy(&v, row + x * 4, 4);
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, surface_->format, &r, &g, &b, &a);
  return {r, g, b, a};
}

bool OffscreenTarget::savePng(const std::filesystem::path& file) const {
  return writeSurfacePng(surface_, file);
}

}  // namespace pb
