#pragma once

// How scene values are stored: JSON documents. Only the scene loader, the
// scene values themselves and tests that build documents include this.

#include <nlohmann/json.hpp>

#include "platform/core/scene_value.h"

namespace pb {

struct SceneValueAccess {
  static SceneValue view(const nlohmann::json& j) { return SceneValue(&j); }
  static SceneWriter writer(nlohmann::json& j) { return SceneWriter(&j); }
  static const nlohmann::json& json(const SceneValue& v) {
    return *static_cast<const nlohmann::json*>(v.node_);
  }
  static nlohmann::json& json(const SceneWriter& w) { return *static_cast<nlohmann::json*>(w.node_); }
};

inline SceneValue sceneValueOf(const nlohmann::json& j) { return SceneValueAccess::view(j); }
inline SceneWriter sceneWriterOf(nlohmann::json& j) { return SceneValueAccess::writer(j); }

}  // namespace pb
