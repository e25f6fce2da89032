#include "platform/render/shape_raster.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace pb {

SDL_Surface* rasteriseShape(bool ellipse, int width, int height, int radius, std::uint32_t top,
                            std::uint32_t bottom) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  auto channel = [](std::uint32_t c, int i) { return float((c >> (24 - 8 * i)) & 0xFF); };
  float cx = width * 0.5f, cy = height * 0.5f;
  for (int y = 0; y < height; ++y) {
    float t = height > 1 ? float(y) / float(height - 1) : 0.0f;
    float rgba[4];
    for (int i = 0; i < 4; ++i)
      rgba[i] = channel(top, i) + (channel(bottom, i) - channel(top, i)) * t;
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    float py = y + 0.5f;
    for (int x = 0; x < width; ++x) {
      float px = x + 0.5f;
      // Signed distance to the edge in pixels (negative inside).
      float d;
      if (ellipse) {
        float nx = (px - cx) / cx, ny = (py - cy) / cy;
        float r = std::sqrt(nx * nx + ny * ny);
        d = (r - 1.0f) * std::min(cx, cy);
      } else {
        float qx = std::max(std::abs(px - cx) - (cx - radius), 0.0f);
        float qy = std::max(std::abs(py - cy) - (cy - radius), 0.0f);
        d = radius > 0 ? std::sqrt(qx * qx + qy * qy) - radius : -1.0f;
      }
      float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      Uint8* p = row + x * 4;
      p[0] = Uint8(rgba[0]);
      p[1] = Uint8(rgba[1]);
      p[2] = Uint8(rgba[2]);
      p[3] = Uint8(rgba[3] * cover);
    }
  }
  return s;
}

}  // namespace pb
