#include "platform/render/shape_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pb {

std::array<float, 4> gradientRow(std::uint32_t top, std::uint32_t bottom, int y, int height) {
  auto channel = [](std::uint32_t c, int i) { return float((c >> (24 - 8 * i)) & 0xFF); };
  float t = height > 1 ? float(y) / float(height - 1) : 0.0f;
  std::array<float, 4> rgba;
  for (int i = 0; i < 4; ++i)
    rgba[i] = channel(top, i) + (channel(bottom, i) - channel(top, i)) * t;
  return rgba;
}

Image rasteriseShape(bool ellipse, int width, int height, int radius, std::uint32_t top,
                     std::uint32_t bottom) {
  Image s;
  if (width < 1 || height < 1) return s;
  s.width = width;
  s.height = height;
  s.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
  float cx = width * 0.5f, cy = height * 0.5f;
  // How much of the pixel centred on (px, py) the shape covers: the signed
  // distance to the edge in pixels (negative inside), softened over a pixel.
  auto cover = [&](float px, float py) {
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
    return std::clamp(0.5f - d, 0.0f, 1.0f);
  };
  // The cover is measured only where it can differ from its neighbours'.
  // A rectangle's cover depends on a pixel's distances beyond its straight
  // middle, across (per column) and down (per row): along a row the middle
  // columns are alike, and away from the corners each column is alike in
  // every row. An ellipse's pixel is surely inside whole when its squared
  // normalised radius is below `inside` (a pixel's depth in, far more than
  // any rounding), surely outside above `outside`; along a row the pixels
  // inside whole form one run, with the edge on either side of it.
  std::vector<float> column(width), side(width);
  for (int x = 0; x < width; ++x) {
    float px = x + 0.5f;
    float nx = (px - cx) / cx;
    column[x] = ellipse ? nx * nx : std::max(std::abs(px - cx) - (cx - radius), 0.0f);
    side[x] = cover(px, cy);  // in the rows of the straight middle
  }
  float depth = 1.0f / std::max(std::min(cx, cy), 1e-6f);
  float inside = depth < 1.0f ? (1.0f - depth) * (1.0f - depth) : -1.0f;
  float outside = (1.0f + depth) * (1.0f + depth);
  for (int y = 0; y < height; ++y) {
    std::array<float, 4> rgba = gradientRow(top, bottom, y, height);
    std::uint8_t bytes[4] = {std::uint8_t(rgba[0]), std::uint8_t(rgba[1]), std::uint8_t(rgba[2]),
                             std::uint8_t(rgba[3])};
    std::uint32_t full, clear;
    std::memcpy(&full, bytes, 4);
    bytes[3] = 0;
    std::memcpy(&clear, bytes, 4);
    std::uint8_t* row = s.rgba.data() + std::size_t(y) * std::size_t(width) * 4;
    auto put = [row](int x, std::uint32_t pixel) { std::memcpy(row + x * 4, &pixel, 4); };
    float py = y + 0.5f;
    float ny2 = (py - cy) / cy * ((py - cy) / cy);
    float qy = std::max(std::abs(py - cy) - (cy - radius), 0.0f);
    auto shade = [&](int x, float c) {
      put(x, clear);
      row[x * 4 + 3] = std::uint8_t(rgba[3] * c);
    };
    if (!ellipse) {
      float middle = cover(cx, py);
      for (int x = 0; x < width; ++x) {
        if (column[x] == 0.0f)
          shade(x, middle);
        else
          shade(x, qy == 0.0f ? side[x] : cover(x + 0.5f, py));
      }
      continue;
    }
    auto whole = [&](int x) { return column[x] + ny2 <= inside; };
    auto none = [&](int x) { return column[x] + ny2 >= outside; };
    int x = 0, end = width;
    for (; x < end && none(x); ++x) put(x, clear);
    for (; x < end && !whole(x); ++x) shade(x, cover(x + 0.5f, py));
    for (; end > x && none(end - 1); --end) put(end - 1, clear);
    for (; end > x && !whole(end - 1); --end) shade(end - 1, cover(end - 0.5f, py));
    for (; x < end; ++x) put(x, full);
  }
  return s;
}

}  // namespace pb
