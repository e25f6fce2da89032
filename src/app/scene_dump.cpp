/*
 * Flattens the scene's object trees into one JSON array, walking depth first from each root.
 * Nesting shows only in each object's path, since an entry holds no list of its children.
 */
#include "app/scene_dump.h"

#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace pb {
namespace {

nlohmann::json vec(const glm::vec3& v) { return {v.x, v.y, v.z}; }

void dumpTree(const GameObject& o, nlohmann::json& out) {
  nlohmann::json kinds = nlohmann::json::array();
  for (auto& c : o.components()) kinds.push_back(std::string(c->kind()));
  glm::quat r = o.rotation();
  out.push_back({{"path", o.path()},
                 {"active", o.activeInHierarchy()},
                 {"position", vec(o.position())},
                 {"rotation", {r.x, r.y, r.z, r.w}},
                 {"scale", vec(o.localScale())},
                 {"components", kinds}});
  // The parent's entry is already in out, so it comes before those of its children.
  for (auto* c : o.children()) dumpTree(*c, out);
}

}  // namespace

std::string dumpScene(const Engine& engine) {
  nlohmann::json objects = nlohmann::json::array();
  // A destroyed root is left out together with everything below it.
  for (auto* root : engine.roots())
    if (!root->destroyed()) dumpTree(*root, objects);
  nlohmann::json scene = {
      {"scene", engine.sceneName()}, {"frame", engine.clock().frame}, {"objects", objects}};
  return scene.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace pb
