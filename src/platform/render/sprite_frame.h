#pragma once

#include <glm/glm.hpp>
#include <string>

namespace pb {

// One picture of a frame animation, with a small pose so one emoji can hop,
// wobble or squash. In a scene file a frame is either a picture text or an
// object {"picture", "offset", "scale", "rotation"}.
struct SpriteFrame {
  std::string picture;          // emoji text or a PNG path below content/; empty keeps the
                                // renderer's own picture
  glm::vec2 offset{0.0f};       // world units, added to the object's position
  glm::vec2 scale{1.0f, 1.0f};  // multiplies the drawn size
  float rotation = 0.0f;        // degrees about the view axis, counter-clockwise
};

}  // namespace pb
