#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/field_codecs.h"

namespace pb {

// One key of a transform clip: the local values reached at `time`. A value a
// key leaves out is interpolated from the keys that have it.
// Scene form: {"time", "position": [x,y,z], "rotation": [x,y,z] degrees, "scale": [x,y,z] or n}.
struct TransformKey {
  float time = 0.0f;                  // seconds from the clip's start
  std::optional<glm::vec3> position;  // world units, local to the parent
  std::optional<glm::vec3> rotation;  // Euler degrees; interpolated per angle, so 0 -> 360 spins
  std::optional<glm::vec3> scale;
};

// A named clip of keys: {"name", "loop", "additive", "keys": [...]}. An
// additive clip moves and turns the object relative to where it was, so it
// can hop while something else walks it; its scale keys multiply.
struct TransformClip {
  std::string name;
  std::vector<TransformKey> keys;  // sorted by time
  bool loop = false;
  bool additive = false;

  double length() const { return keys.empty() ? 0.0 : keys.back().time; }
};

template <>
struct FieldCodec<TransformKey> {
  static constexpr const char* name = "transform key";
  static TransformKey read(SceneValue j, RefResolver& r);
  static void write(const TransformKey& k, SceneWriter out);
};

template <>
struct FieldCodec<TransformClip> {
  static constexpr const char* name = "transform clip";
  static TransformClip read(SceneValue j, RefResolver& r);
  static void write(const TransformClip& c, SceneWriter out);
};

// The pose of a clip at `t` seconds (already wrapped or clamped by the caller);
// values no key sets stay empty.
struct TransformPose {
  std::optional<glm::vec3> position, rotation, scale;
};
TransformPose sampleClip(const TransformClip& clip, double t);

}  // namespace pb
