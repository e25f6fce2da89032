#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/field_codecs.h"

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

// A named frame animation: {"name", "fps", "loop", "frames": [...]}.
struct SpriteClip {
  std::string name;
  std::vector<SpriteFrame> frames;
  float fps = 8.0f;  // frames per second
  bool loop = false;

  // Seconds one pass takes; 0 for an empty clip or fps <= 0.
  double length() const { return fps > 0.0f ? frames.size() / double(fps) : 0.0; }
};

template <>
struct FieldCodec<SpriteFrame> {
  static constexpr const char* name = "sprite frame";
  static SpriteFrame read(const nlohmann::json& j, RefResolver& r);
  static nlohmann::json write(const SpriteFrame& f);
};

template <>
struct FieldCodec<SpriteClip> {
  static constexpr const char* name = "sprite clip";
  static SpriteClip read(const nlohmann::json& j, RefResolver& r);
  static nlohmann::json write(const SpriteClip& c);
};

}  // namespace pb
