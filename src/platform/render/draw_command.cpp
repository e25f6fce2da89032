/*
 * Gives draw commands the measures that drawing and comparing them need: 8-bit colours,
 * whole-pixel rectangles and a test of equal looks. A command's bounds() yields a PixelRect, which
 * common, overlaps and joined then combine by one rule: an empty rectangle has no pixels, wherever
 * it lies. Nothing here keeps state between calls.
 */
#include "platform/render/draw_command.h"

#include <algorithm>
#include <cmath>

namespace pb {

Rgba8 toRgba8(const glm::vec4& c) {
  // The added half turns the cut in clampedPixels into rounding: 0.5 gives 127.5 + 0.5 = 128. NaN
  // becomes 0.
  auto b = [](float v) { return std::uint8_t(clampedPixels(v * 255.0f + 0.5f, 0, 255)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

int clampedPixels(float v, int lo, int hi) {
  if (!(v >= float(lo))) return lo;  // also NaN
  // Tested before the cast, since converting a float beyond int's range is undefined.
  if (v >= float(hi)) return hi;
  return int(v);
}

PixelRect common(const PixelRect& a, const PixelRect& b) {
  if (a.empty() || b.empty()) return {a.x, a.y, 0, 0};
  int x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.w, b.x + b.w);
  int y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles apart give a negative side, which counts as empty: x spans 0..10 and 20..30 give 10
  // - 20 = -10.
  return {x0, y0, x1 - x0, y1 - y0};
}

bool overlaps(const PixelRect& a, const PixelRect& b) { return !common(a, b).empty(); }

PixelRect joined(const PixelRect& a, const PixelRect& b) {
  // Without these early returns an empty rectangle's corner would stretch the result.
  if (a.empty()) return b.empty() ? PixelRect{} : b;
  if (b.empty()) return a;
  int x0 = std::min(a.x, b.x), x1 = std::max(a.x + a.w, b.x + b.w);
  int y0 = std::min(a.y, b.y), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Floats are compared exactly, so the smallest difference, or a NaN, makes two commands differ.
bool DrawCommand::looksLike(const DrawCommand& o, glm::vec2 by) const {
  auto sameVertex = [by](const Vertex& a, const Vertex& b) {
    return a.position.x == b.position.x + by.x && a.position.y == b.position.y + by.y &&
           a.color == b.color && a.texCoord == b.texCoord;
  };
  return kind == o.kind && key == o.key && font == o.font && pixelSize == o.pixelSize &&
         center == o.center + by && size == o.size && angle == o.angle && flipX == o.flipX &&
         flipY == o.flipY && color == o.color && fill == o.fill && ellipse == o.ellipse &&
         radius == o.radius && bottomColor == o.bottomColor &&
         std::equal(vertices.begin(), vertices.end(), o.vertices.begin(), o.vertices.end(),
                    sameVertex);
}

void DrawCommand::moveBy(glm::vec2 by) {
  center += by;
  for (Vertex& v : vertices) v.position += by;
}

PixelRect DrawCommand::bounds() const {
  float x0, y0, x1, y1;
  if (kind == Kind::Triangles) {
    if (vertices.empty()) return {0, 0, 0, 0};
    x0 = x1 = vertices[0].position.x;
    y0 = y1 = vertices[0].position.y;
    for (auto& v : vertices) {
      x0 = std::min(x0, v.position.x);
      x1 = std::max(x1, v.position.x);
      y0 = std::min(y0, v.position.y);
      y1 = std::max(y1, v.position.y);
    }
  } else {
    // The rotated rectangle's box; a partly filled picture lies inside it.
    float a = angle * 3.14159265358979f / 180.0f;
    // Absolute values keep the extents positive in every quadrant: 100 by 20 turned 90 degrees
    // gives half extents of about 10 and 50.
    float c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    glm::vec2 half = 0.5f * glm::vec2(size.x * c + size.y * s, size.x * s + size.y * c);
    x0 = center.x - half.x;
    x1 = center.x + half.x;
    y0 = center.y - half.y;
    y1 = center.y + half.y;
  }
  // A pixel of margin for soft edges and rounding; far off-screen values
  // are held where they still fit an int.
  auto bound = [](float v) { return std::isfinite(v) ? std::clamp(v, -1e6f, 1e6f) : 0.0f; };
  x0 = bound(x0), x1 = bound(x1), y0 = bound(y0), y1 = bound(y1);
  int l = int(std::floor(x0)) - 2, t = int(std::floor(y0)) - 2;
  return {l, t, int(std::ceil(x1)) + 2 - l, int(std::ceil(y1)) + 2 - t};
}

}  // namespace pb
