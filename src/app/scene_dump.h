#pragma once

#include <string>

namespace pb {

class Engine;

// The scene as JSON text, indented by two spaces: {"scene", "frame",
// "objects": [{"path", "active", "position", "rotation", "scale",
// "components"}]}, objects in tree order, world position, world rotation as
// [x, y, z, w], local scale. Texts that are not valid UTF-8 (a scene file's
// name) are written with replacement characters rather than stopping the dump.
std::string dumpScene(const Engine& engine);

}  // namespace pb
