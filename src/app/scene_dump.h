#pragma once

#include <nlohmann/json.hpp>

namespace pb {

class Engine;

// The scene as JSON: {"scene", "frame", "objects": [{"path", "active",
// "position", "rotation", "scale", "components"}]}, objects in tree order,
// world position, world rotation as [x, y, z, w], local scale.
nlohmann::json dumpScene(const Engine& engine);

}  // namespace pb
