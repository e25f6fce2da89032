#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/draw_command.h"
#include "platform/render/texture_cache.h"

namespace pb {

class Camera;
class GameObject;

// Where a flat thing on an object lands on the screen: its centre and the
// pixel vectors of its object's local x and y axes (y runs down on the screen).
struct ScreenFrame {
  glm::vec2 center;
  glm::vec2 ax, ay;
  // True when the object is seen from behind (a half turn about y, or a
  // negative x scale).
  bool mirrored() const { return ax.x * ay.y - ax.y * ay.x > 0.0f; }
};
ScreenFrame screenFrameOf(const GameObject& o, const Camera& cam, glm::vec2 worldOffset = {});

// The outline of a rectangle (rounded when `radius` > 0) or an ellipse of
// `size`, centred on 0, in the object's own units.
std::vector<glm::vec2> shapeOutline(bool ellipse, glm::vec2 size, float radius);
// Triangles filling an outline seen through `f`, coloured from `top` to
// `bottom` over the height `size.y`.
DrawCommand shapeCommand(const std::vector<glm::vec2>& outline, const ScreenFrame& f,
                         glm::vec2 size, const glm::vec4& top, const glm::vec4& bottom);
// A shape as one cached picture: cheap to draw again, also in software.
DrawCommand shapePictureCommand(bool ellipse, glm::vec2 size, float radius, const ScreenFrame& f,
                                const glm::vec4& top, const glm::vec4& bottom);

// Collects the draw commands of a frame. Pictures and texts are measured
// through the texture cache; nothing is drawn until Renderer executes them.
class Canvas {
 public:
  explicit Canvas(TextureCache& textures) : textures_(textures) {}

  TextureCache& textures() { return textures_; }
  // Adds a command of the current source (see setSource).
  void add(DrawCommand c) {
    c.source = source_;
    c.part = part_++;
    commands_.push_back(std::move(c));
  }
  // The component whose commands follow.
  void setSource(const void* source) {
    source_ = source;
    part_ = 0;
  }
  const std::vector<DrawCommand>& commands() const { return commands_; }
  std::vector<DrawCommand>& commands() { return commands_; }
  // Empties the list; its storage is kept for the next frame.
  void clear() {
    commands_.clear();
    setSource(nullptr);
  }

 private:
  TextureCache& textures_;
  std::vector<DrawCommand> commands_;
  const void* source_ = nullptr;
  int part_ = 0;
};

}  // namespace pb
