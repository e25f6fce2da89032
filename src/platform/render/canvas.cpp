/*
 * Turns an object's rectangle or ellipse into draw commands in screen space. screenFrameOf
 * supplies the centre and the two local axes on screen. From there a shape goes one of two ways:
 * shapePictureCommand describes it by size, radius and angle, while shapeOutline and shapeCommand
 * build it from triangles.
 */
#include "platform/render/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/input/camera.h"

namespace pb {

namespace {
constexpr float kPi = 3.14159265358979f;
}

ScreenFrame screenFrameOf(const GameObject& o, const Camera& cam, glm::vec2 worldOffset) {
  // Column 3 of the matrix is the world position; columns 0 and 1 are one local unit along x and
  // y, so their screen lengths act as scale.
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
  // Rounded to whole units after scaling: a width of 2 on an axis of length 50.2 is 100.4 and
  // becomes 100.
  c.size = {std::round(size.x * sx), std::round(size.y * sy)};
  c.radius = std::round(radius * std::min(sx, sy));
  // Negating a mirrored x axis keeps the flip out of the angle: (-50, 0) becomes (50, 0), giving 0
  // degrees and not 180.
  glm::vec2 xdir = f.mirrored() ? -f.ax : f.ax;
  c.angle = std::atan2(xdir.y, xdir.x) * 180.0f / kPi;
  c.color = top;
  c.bottomColor = bottom;
  return c;
}

// Points are in local units around the centre, going from +x towards +y. The first point is not
// repeated at the end.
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
  // Arcs may not pass the middle of a side: a 4 by 2 box with radius 3 gets radius 1.
  float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  if (r <= 0.0f)
    return {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  const int n = 8;
  // Arc centres, in the order that matches `start`: the first covers -90 to 0 degrees at +x, -y.
  glm::vec2 corners[] = {{half.x - r, -half.y + r},
                         {half.x - r, half.y - r},
                         {-half.x + r, half.y - r},
                         {-half.x + r, -half.y + r}};
  for (int k = 0; k < 4; ++k) {
    float start = -kPi / 2 + k * kPi / 2;
    // Both ends are included, so each corner has 9 points, and the straight sides are the gaps
    // between corners.
    for (int i = 0; i <= n; ++i) {
      float a = start + (kPi / 2) * i / n;
      pts.push_back(corners[k] + r * glm::vec2(std::cos(a), std::sin(a)));
    }
  }
  return pts;
}

DrawCommand shapeCommand(const std::vector<glm::vec2>& outline, const ScreenFrame& f,
                         glm::vec2 size, const glm::vec4& top, const glm::vec4& bottom) {
  // Keeps the division below from being by zero for a flat shape.
  float halfH = std::max(1e-6f, size.y * 0.5f);
  auto vertex = [&](glm::vec2 p) {
    glm::vec2 px = f.center + f.ax * p.x + f.ay * p.y;
    // 0 at the bottom edge, 1 at the top: with height 2, p.y = 0.5 gives 0.75.
    float t = std::clamp((p.y + halfH) / (2.0f * halfH), 0.0f, 1.0f);
    Vertex v;
    v.position = px;
    v.color = toRgba8(glm::mix(bottom, top, t));
    return v;
  };
  DrawCommand c;
  c.kind = DrawCommand::Kind::Triangles;
  // A fan from the centre, which takes the colour of the middle height.
  Vertex mid = vertex({0.0f, 0.0f});
  // The modulo joins the last point to the first, so 48 points make 48 triangles. The fan relies
  // on an outline that the centre can see in full, as those of shapeOutline are.
  for (size_t i = 0; i < outline.size(); ++i) {
    c.vertices.push_back(mid);
    c.vertices.push_back(vertex(outline[i]));
    c.vertices.push_back(vertex(outline[(i + 1) % outline.size()]));
  }
  return c;
}

}  // namespace pb
