#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace pb {

enum class FontKind { Rounded, Cjk };

// A colour as drawing devices take it: 8 bits a channel.
struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba8&) const = default;
};
// RGBA 0..1 to 8 bits a channel, rounded; out of range values are held.
Rgba8 toRgba8(const glm::vec4& c);

// A corner of a triangle, in pixels, with its colour.
struct Vertex {
  glm::vec2 position{0.0f};
  Rgba8 color;
  glm::vec2 texCoord{0.0f};
};

// A rectangle of whole pixels (origin top left, y down). One without width
// or height is empty: it meets nothing.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  long area() const { return empty() ? 0 : long(w) * h; }
  bool operator==(const PixelRect&) const = default;
};
// Whether the two share a pixel.
bool overlaps(const PixelRect& a, const PixelRect& b);
// The smallest rectangle holding both (an empty one adds nothing).
PixelRect joined(const PixelRect& a, const PixelRect& b);
// The pixels the two share; empty when they share none.
PixelRect common(const PixelRect& a, const PixelRect& b);

// One thing to draw, in screen pixels (origin top left, y down).
struct DrawCommand {
  enum class Kind { Picture, Text, Image, Triangles, Shape };
  Kind kind = Kind::Picture;
  std::string key;  // picture name, text, or image key
  FontKind font = FontKind::Rounded;
  int pixelSize = 0;       // text only
  glm::vec2 center{0.0f};  // pixels
  glm::vec2 size{0.0f};    // pixels, before rotation
  float angle = 0.0f;      // degrees, clockwise on the screen
  bool flipX = false, flipY = false;
  glm::vec4 color{1.0f};         // RGBA 0..1 multiplied in
  float fill = 1.0f;             // share of the picture shown, from its left edge
  std::vector<Vertex> vertices;  // triangles, pixels
  bool ellipse = false;          // shapes: an ellipse, else a rectangle
  float radius = 0.0f;           // shapes: corner radius, pixels
  glm::vec4 bottomColor{1.0f};   // shapes: colour at the bottom (color is the top)
  // Who asked for it (a component) and which of its commands it is: the
  // same thing drawn again in the next frame has the same pair.
  const void* source = nullptr;
  int part = 0;

  // Draws the same pixels as `o` moved by `by` pixels (the source is not
  // compared).
  bool looksLike(const DrawCommand& o, glm::vec2 by = {0.0f, 0.0f}) const;
  // Moves the command by `by` pixels.
  void moveBy(glm::vec2 by);
  // The screen rectangle the command may touch, in whole pixels.
  PixelRect bounds() const;
};

// A drawing measure in whole pixels, held within [lo, hi]; NaN gives lo.
int clampedPixels(float v, int lo, int hi);
// The largest picture side drawing makes, and the largest font size.
constexpr int kMaxDrawnSide = 4096;
constexpr int kMaxFontPixels = 1024;

}  // namespace pb
