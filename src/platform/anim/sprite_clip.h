#pragma once

#include <string>
#include <vector>

#include "platform/core/field_codecs.h"
#include "platform/render/sprite_frame.h"

namespace pb {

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
  static SpriteFrame read(SceneValue j, RefResolver& r);
  static void write(const SpriteFrame& f, SceneWriter out);
};

template <>
struct FieldCodec<SpriteClip> {
  static constexpr const char* name = "sprite clip";
  static SpriteClip read(SceneValue j, RefResolver& r);
  static void write(const SpriteClip& c, SceneWriter out);
};

}  // namespace pb
