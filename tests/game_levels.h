#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_files.h"

namespace pb::test {

// The file as JSON; discarded when it cannot be read or parsed.
inline nlohmann::json readJson(const std::filesystem::path& p) {
  return nlohmann::json::parse(slurp(p), nullptr, false);
}

// Whether a scene file's object, or one inside it, carries a component of `kind`.
inline bool holdsKind(const nlohmann::json& object, const std::string& kind) {
  if (!object.is_object()) return false;
  for (auto& c : object.value("components", nlohmann::json::array()))
    if (c.is_object() && c.value("kind", "") == kind) return true;
  for (auto& child : object.value("children", nlohmann::json::array()))
    if (holdsKind(child, kind)) return true;
  return false;
}

// The game's levels: the scenes of the content's manifest that carry the
// level's back button, in the manifest's order.
inline std::vector<std::string> gameLevels(const std::filesystem::path& content) {
  const nlohmann::json manifest = readJson(content / "manifest.json");
  std::vector<std::string> out;
  if (!manifest.is_object()) return out;
  for (auto& name : manifest.value("scenes", nlohmann::json::array())) {
    if (!name.is_string()) continue;
    const nlohmann::json scene = readJson(content / "scenes" / (name.get<std::string>() + ".json"));
    if (!scene.is_object()) continue;
    for (auto& o : scene.value("objects", nlohmann::json::array()))
      if (holdsKind(o, "GUIBackButton")) {
        out.push_back(name);
        break;
      }
  }
  return out;
}

}  // namespace pb::test
