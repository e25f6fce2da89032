#pragma once

// A small world for scenario tests: an engine, a scene loaded from JSON text
// or from the content folder, scripted fingers fed through a TouchTracker as
// the player feeds them, and a fixed frame time.
//
//   TestScene s;
//   s.loadJson(R"({"objects": [...]})");
//   s.tapObject("Levels/Farm");
//   s.frames(3);
//   EXPECT_EQ(s.sceneName(), "Farm");

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/input_state.h"
#include "platform/input/camera.h"
#include "platform/input/touch_tracker.h"
#include "platform/ui/screen_point.h"
#include "refusing_port.h"

namespace pb::test {

struct SceneOptions {
  std::filesystem::path content = PB_CONTENT_DIR;  // holds scenes/
  std::filesystem::path prefs{};                          // empty: preferences in memory only
  int width = 1280;                                       // screen size in pixels
  int height = 720;
  double dt = 1.0 / 60.0;  // fixed frame time, seconds
  std::uint32_t seed = 5489u;  // of the random service and of the components' own generators
  bool systemSeeds = false;    // the components' own generators seeded by the system, as in a launch
};

class TestScene {
 public:
  explicit TestScene(SceneOptions options = {}) : options_(options), engine_(makeConfig(options)) {
    engine_.input().screenWidth = options.width;
    engine_.input().screenHeight = options.height;
    engine_.trace().setSink([this](const std::string& line) { trace_.push_back(line); });
  }

  Engine& engine() { return engine_; }
  double dt() const { return options_.dt; }

  // Scenes. Loading replaces the scene at once; no frame runs.
  TestScene& load(std::string_view scene) {
    engine_.loadSceneNow(scene);
    return *this;
  }
  TestScene& loadJson(const std::string& text, const std::string& label = "test-scene") {
    engine_.loadSceneText(text, label);
    return *this;
  }
  // A scene file of tests/fixtures/ (sounds and pictures from the content folder).
  TestScene& loadFixture(const std::string& file) {
    std::ifstream in(std::filesystem::path(PB_TEST_FIXTURES) / file, std::ios::binary);
    if (!in) throw std::runtime_error("no fixture " + file);
    std::stringstream text;
    text << in.rdbuf();
    return loadJson(text.str(), file);
  }
  const std::string& sceneName() const { return engine_.sceneName(); }

  // Time. Each frame hands the fingers' touch list to the engine, then runs it.
  void frame() {
    engine_.input().touches = fingers_.frame();
    engine_.step(options_.dt);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // As many frames as cover `s` seconds (at least one).
  void seconds(double s) {
    frames(std::max(1, static_cast<int>(std::ceil(s / options_.dt - 1e-9))));
  }
  // Runs frames until `done()` holds; false if it did not within `maxFrames`.
  template <class Pred>
  bool runUntil(Pred done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }

  // Fingers. Positions are screen pixels, origin top left. Changes show in
  // the touch list of the next frame.
  void down(glm::vec2 pos, int finger = 0) { fingers_.down(finger, pos); }
  void move(glm::vec2 pos, int finger = 0) { fingers_.move(finger, pos); }
  void up(int finger = 0) { fingers_.up(finger); }
  void setBackKey(bool held) { engine_.input().backKeyDown = held; }

  // A quick tap, as the player scripts one: down, two frames, up, one frame
  // (the frame in which the gesture recognizer sees the lift).
  void tap(glm::vec2 pos, int finger = 0) {
    down(pos, finger);
    frames(2);
    up(finger);
    frame();
  }
  // Two quick taps at one place.
  void doubleTap(glm::vec2 pos, int finger = 0) {
    tap(pos, finger);
    tap(pos, finger);
  }
  // A tap on the screen point of the object's collider centre (main camera).
  void tapObject(std::string_view path, int finger = 0) { tap(screenPointOf(path), finger); }
  // A tap where the main camera sees a world point.
  void tapWorld(const glm::vec3& world, int finger = 0) { tap(screenPointOfWorld(world), finger); }
  // Down at `from`, `steps` frames of even movement to `to`, then up (and the
  // lift's frame). `steps` = 0 jumps in one frame.
  void drag(glm::vec2 from, glm::vec2 to, int steps = 10, int finger = 0, bool lift = true) {
    down(from, finger);
    frame();
    int n = std::max(1, steps);
    for (int i = 1; i <= n; ++i) {
      move(from + (to - from) * (static_cast<float>(i) / n), finger);
      frame();
    }
    if (lift) {
      up(finger);
      frame();
    }
  }
  // A finger held still at `pos` for `s` seconds, then lifted (and that frame).
  void hold(glm::vec2 pos, double s, int finger = 0) {
    down(pos, finger);
    seconds(s);
    up(finger);
    frame();
  }

  // Reading back.
  GameObject& object(std::string_view path) {
    GameObject* o = engine_.findPath(path);
    if (!o) throw std::runtime_error("no object at '" + std::string(path) + "'");
    return *o;
  }
  GameObject* find(std::string_view path) { return engine_.findPath(path); }
  template <class T>
  T& component(std::string_view path) {
    T* c = object(path).get<T>();
    if (!c) throw std::runtime_error("'" + std::string(path) + "' has no such component");
    return *c;
  }
  Camera& mainCamera() {
    Camera* c = Camera::main(engine_);
    if (!c) throw std::runtime_error("the scene has no main camera");
    return *c;
  }
  glm::vec2 screenPointOfWorld(const glm::vec3& world) {
    return mainCamera().worldToScreenPoint(world);
  }
  glm::vec2 screenPointOf(std::string_view path) {
    std::string why;
    auto p = screenPointOfObject(engine_, object(path), why);
    if (!p) throw std::runtime_error(std::string(path) + ": " + why);
    return *p;
  }

  // Trace lines ("trace <frame> <event> <details>") since the start or the
  // last clearTrace().
  const std::vector<std::string>& trace() const { return trace_; }
  void clearTrace() { trace_.clear(); }
  // How many trace lines hold `event` followed by exactly `details`
  // ("scene-load", "Farm"); with no details, every line of that event.
  int traced(std::string_view event, std::string_view details = "") const {
    int n = 0;
    for (auto& line : trace_) {
      auto rest = std::string_view(line);
      for (int skip = 0; skip < 2 && !rest.empty(); ++skip)
        rest.remove_prefix(std::min(rest.size(), rest.find(' ') + 1));
      std::string_view kind = rest.substr(0, rest.find(' '));
      if (kind != event) continue;
      if (details.empty() || rest.substr(std::min(rest.size(), kind.size() + 1)) == details) ++n;
    }
    return n;
  }
  // The scenes loaded since the start or the last clearTrace(), in order.
  std::vector<std::string> scenesLoaded() const {
    std::vector<std::string> out;
    for (auto& line : trace_) {
      auto at = line.find(" scene-load ");
      if (at != std::string::npos) out.push_back(line.substr(at + 12));
    }
    return out;
  }

 private:
  static EngineConfig makeConfig(const SceneOptions& o) {
    EngineConfig c;
    c.contentDir = o.content;
    c.prefsDir = o.prefs;
    c.seed = o.seed;
    if (!o.systemSeeds) c.generatorSeed = o.seed;
    c.quietLog = true;
    c.promoEndpoint = refusingEndpoint();
    return c;
  }

  SceneOptions options_;
  Engine engine_;
  TouchTracker fingers_;
  std::vector<std::string> trace_;
};

// A scene text with one main camera at z = -10 (orthographic size 5: the
// 1280x720 screen shows 17.8 x 10 world units around the origin), a gesture
// recognizer, and the given objects (a JSON list body, without brackets).
inline std::string sceneWithCamera(const std::string& objects, float orthographicSize = 5.0f) {
  std::string text = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"kind": "Camera", "orthographicSize": )" +
                     std::to_string(orthographicSize) + R"(}]},
    {"name": "Gestures", "components": [{"kind": "GestureRecognizer"}]})";
  if (!objects.empty()) text += ",\n" + objects;
  return text + "]}";
}

}  // namespace pb::test
