#pragma once

// A small stage for the drawing, sound and animation tests: an engine with a
// fixed frame time, a scene from JSON text, and the trace lines it wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace pb::test {

struct StageOptions {
  std::filesystem::path content = PB_SOURCE_CONTENT_DIR;
  int width = 1280;  // screen pixels
  int height = 720;
  double dt = 1.0 / 60.0;  // seconds per frame
};

class Stage {
 public:
  explicit Stage(StageOptions o = {}) : options_(o), engine_(config(o)) {
    engine_.input().screenWidth = o.width;
    engine_.input().screenHeight = o.height;
    engine_.trace().setSink([this](const std::string& line) { trace_.push_back(line); });
  }

  Engine& engine() { return engine_; }
  Stage& loadJson(const std::string& text) {
    engine_.loadSceneText(text, "test-scene");
    return *this;
  }
  Stage& load(std::string_view scene) {
    engine_.loadSceneNow(scene);
    return *this;
  }
  void frame() { engine_.step(options_.dt); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  GameObject& object(std::string_view path) {
    GameObject* o = engine_.findPath(path);
    if (!o) throw std::runtime_error("no object at '" + std::string(path) + "'");
    return *o;
  }
  template <class T>
  T& component(std::string_view path) {
    T* c = object(path).get<T>();
    if (!c) throw std::runtime_error("'" + std::string(path) + "' has no such component");
    return *c;
  }

  // Trace lines holding `event` followed by `details` (all of them when empty).
  int traced(std::string_view event, std::string_view details = "") const {
    int n = 0;
    std::string key = " " + std::string(event) + " ";
    for (auto& line : trace_) {
      auto at = line.find(key);
      if (at == std::string::npos) continue;
      if (details.empty() || line.compare(at + key.size(), std::string::npos, details) == 0) ++n;
    }
    return n;
  }

 private:
  static EngineConfig config(const StageOptions& o) {
    EngineConfig c;
    c.contentDir = o.content;
    c.quietLog = true;
    return c;
  }
  StageOptions options_;
  Engine engine_;
  std::vector<std::string> trace_;
};

}  // namespace pb::test
