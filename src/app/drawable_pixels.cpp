/*
 * Scales mouse positions and motion by the ratio of drawable to window size, each axis on its own.
 */
#include "app/drawable_pixels.h"

#include <SDL.h>

#include <cmath>

namespace pb {

SDL_Event toDrawablePixels(const SDL_Event& e, int windowWidth, int windowHeight, int drawableWidth,
                           int drawableHeight) {
  SDL_Event out = e;
  // A window size of zero would make the ratios below divide by zero.
  if (windowWidth <= 0 || windowHeight <= 0 || drawableWidth <= 0 || drawableHeight <= 0)
    return out;
  // A window 1000 points wide with 2000 drawable pixels gives sx = 2, so x = 150 becomes 300.
  double sx = double(drawableWidth) / windowWidth, sy = double(drawableHeight) / windowHeight;
  auto scale = [&](Sint32& x, Sint32& y) {
    x = Sint32(std::lround(x * sx));
    y = Sint32(std::lround(y * sy));
  };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      scale(out.button.x, out.button.y);
      break;
    case SDL_MOUSEMOTION:
      scale(out.motion.x, out.motion.y);
      scale(out.motion.xrel, out.motion.yrel);
      break;
    default:
      break;
  }
  return out;
}

}  // namespace pb
