#pragma once

#include <SDL.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/texture_cache.h"

namespace pb {

class Camera;

// One thing to draw, in screen pixels (origin top left, y down).
struct DrawCommand {
  enum class Kind { Picture, Text, Image, Triangles };
  Kind kind = Kind::Picture;
  std::string key;  // picture name, text, or image key
  FontKind font = FontKind::Rounded;
  int pixelSize = 0;       // text only
  glm::vec2 center{0.0f};  // pixels
  glm::vec2 size{0.0f};    // pixels, before rotation
  float angle = 0.0f;      // degrees, clockwise on the screen
  bool flipX = false, flipY = false;
  glm::vec4 color{1.0f};             // RGBA 0..1 multiplied in
  float fill = 1.0f;                 // share of the picture shown, from its left edge
  std::vector<SDL_Vertex> vertices;  // triangles, pixels
};

// Collects the draw commands of a frame. Pictures and texts are measured
// through the texture cache; nothing is drawn until Renderer executes them.
class Canvas {
 public:
  explicit Canvas(TextureCache& textures) : textures_(textures) {}

  TextureCache& textures() { return textures_; }
  void add(DrawCommand c) { commands_.push_back(std::move(c)); }
  const std::vector<DrawCommand>& commands() const { return commands_; }
  void clear() { commands_.clear(); }
  // A fingerprint of the commands: equal fingerprints draw equal frames.
  std::uint64_t fingerprint() const;

 private:
  TextureCache& textures_;
  std::vector<DrawCommand> commands_;
};

}  // namespace pb
