#pragma once

#include <glm/vec3.hpp>

namespace pb {

// The scene-wide values a scene file's "settings" object gives. A value it
// leaves out, or gives in another form than the one below, keeps its default.
struct SceneSettings {
  // "physicsStep": seconds of one fixed physics step, a number above 0.
  double physicsStep = 0.02;
  // "gravity": [x, y, z] in world units per second squared; each entry that
  // is a number replaces that axis of the default.
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
};

}  // namespace pb
