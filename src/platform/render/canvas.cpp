#include "platform/render/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/game_object.h"
#include "platform/input/camera.h"

namespace pb {

bool DrawCommand::looksLike(const DrawCommand& o, glm::vec2 by) const {
  auto sameVertex = [by](const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x + by.x && a.position.y == b.position.y + by.y &&
           a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
           a.color.a == b.color.a && a.tex_coord.x == b.tex_coord.x &&
           a.tex_coord.y == b.tex_coord.y;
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
  for (SDL_Vertex& v : vertices) {
    v.position.x += by.x;
    v.position.y += by.y;
  }
}

SDL_Rect DrawCommand::bounds() const {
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

namespace {
constexpr float kPi = 3.14159265358979f;
}

SDL_Color toSdlColor(const glm::vec4& c) {
  auto b = [](float v) { return Uint8(clampedPixels(v * 255.0f + 0.5f, 0, 255)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

int clampedPixels(float v, int lo, int hi) {
  if (!(v >= float(lo))) return lo;  // also NaN
  if (v >= float(hi)) return hi;
  return int(v);
}

ScreenFrame screenFrameOf(const GameObject& o, const Camera& cam, glm::vec2 worldOffset) {
  glm::mat4 m = o.localToWorld();
  glm::vec3 c = glm::vec3(m[3]) + glm::vec3(worldOffset, 0.0f);
  return {cam.worldToScreenPoint(c), cam.worldToScreenVector(glm::vec3(m[0])),
          cam.worldToScreenVector(glm::vec3(m[1]))};
}

DrawCommand shapePictureCommand(bool ellipse, glm::vec2 size, float radius, const ScreenFrame& f,
                                const glm::vec4& top, const glm::vec4& bottom) {
  float sx = glm::length(f.ax), sy = glm::length(f.ay);
  DrawCommand c;
  c.kind = DrawCommand::Kind::Shape;
  c.ellipse = ellipse;
  c.center = f.center;
  c.size = {std::round(size.x * sx), std::round(size.y * sy)};
  c.radius = std::round(radius * std::min(sx, sy));
  glm::vec2 xdir = f.mirrored() ? -f.ax : f.ax;
  c.angle = std::atan2(xdir.y, xdir.x) * 180.0f / kPi;
  c.color = top;
  c.bottomColor = bottom;
  return c;
}

std::vector<glm::vec2> shapeOutline(bool ellipse, glm::vec2 size, float radius) {
  std::vector<glm::vec2> pts;
  glm::vec2 half = size * 0.5f;
  if (ellipse) {
    const int n = 48;
    for (int i = 0; i < n; ++i) {
      float a = 2.0f * kPi * i / n;
      pts.push_back({half.x * std::cos(a), half.y * std::sin(a)});
    }
    return pts;
  }
  float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  if (r <= 0.0f)
    return {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  const int n = 8;
  glm::vec2 corners[] = {{half.x - r, -half.y + r},
                         {half.x - r, half.y - r},
                         {-half.x + r, half.y - r},
                         {-half.x + r, -half.y + r}};
  for (int k = 0; k < 4; ++k) {
    float start = -kPi / 2 + k * kPi / 2;
    for (int i = 0; i <= n; ++i) {
      float a = start + (kPi / 2) * i / n;
      pts.push_back(corners[k] + r * glm::vec2(std::cos(a), std::sin(a)));
    }
  }
  return pts;
}

DrawCommand shapeCommand(const std::vector<glm::vec2>& outline, const ScreenFrame& f,
                         glm::vec2 size, const glm::vec4& top, const glm::vec4& bottom) {
  float halfH = std::max(1e-6f, size.y * 0.5f);
  auto vertex = [&](glm::vec2 p) {
    glm::vec2 px = f.center + f.ax * p.x + f.ay * p.y;
    float t = std::clamp((p.y + halfH) / (2.0f * halfH), 0.0f, 1.0f);
    SDL_Vertex v;
    v.position = {px.x, px.y};
    v.color = toSdlColor(glm::mix(bottom, top, t));
    v.tex_coord = {0, 0};
    return v;
  };
  DrawCommand c;
  c.kind = DrawCommand::Kind::Triangles;
  // A fan from the centre, which takes the colour of the middle height.
  SDL_Vertex mid = vertex({0.0f, 0.0f});
  for (size_t i = 0; i < outline.size(); ++i) {
    c.vertices.push_back(mid);
    c.vertices.push_back(vertex(outline[i]));
    c.vertices.push_back(vertex(outline[(i + 1) % outline.size()]));
  }
  return c;
}

}  // namespace pb
