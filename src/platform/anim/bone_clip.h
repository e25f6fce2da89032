#pragma once

#include <string>
#include <vector>

#include "platform/anim/transform_clip.h"
#include "platform/core/field_codecs.h"

namespace pb {

// The keys of one part in a bone clip: {"part": "Hull/Sail", "keys": [...]}.
// The part is a path below the animated object; its keys set the part's local
// position, rotation (Euler degrees) and scale, as a transform clip's do.
struct BoneTrack {
  std::string part;
  TransformClip keys;  // the part's keys; its name is the part path
};

// A named bone clip: {"name", "loop", "parts": [track, ...]}. A sail that
// sways, a hull that rocks and oars that row are tracks of one clip.
struct BoneClip {
  std::string name;
  std::vector<BoneTrack> tracks;
  bool loop = false;

  // Seconds of one pass at speed 1: the longest track.
  double length() const;
};

template <>
struct FieldCodec<BoneClip> {
  static constexpr const char* name = "bone clip";
  static BoneClip read(SceneValue j, RefResolver& r);
  static void write(const BoneClip& c, SceneWriter out);
};

}  // namespace pb
