// Touch handling at scale: every subscriber and every polling component casts
// its own ray, so a tap costs one ray per subscriber and a frame of moving
// fingers one ray per finger per polling component.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"

namespace pb {

// A tap reaction of the common shape: multi-tap, body hit test, compare.
class BenchTapTarget : public Component {
 public:
  void start() override { me = &gameObject(); }
  void onEnable() override { gestures(engine()).multiTap.subscribe(*this, &BenchTapTarget::OnTap); }
  void onDisable() override { gestures(engine()).multiTap.withdraw(*this, &BenchTapTarget::OnTap); }
  void OnTap(const TapEvent& e) {
    if (hitTestBody(engine(), e.position) == me) ++hits;
  }
  ObjectRef me;
  int hits = 0;
};
PB_COMPONENT(BenchTapTarget) {}

// A polling reaction: every fresh touch on its own object counts.
class BenchPollTarget : public Component {
 public:
  void update() override {
    hits += forEachTouchOn(engine(), &gameObject(), [](const Touch&) {});
  }
  int hits = 0;
};
PB_COMPONENT(BenchPollTarget) {}

namespace {

// 1,000 boxes in a 40 x 25 grid filling the 1280 x 720 screen (camera
// orthographic size 360: one unit per pixel); the first `tappers` carry a
// tap reaction, the first `pollers` a polling reaction.
std::string gridScene(int tappers, int pollers) {
  std::string objects = R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
    "components": [{"kind": "Camera", "orthographicSize": 360}]},
    {"name": "Gestures", "components": [{"kind": "GestureRecognizer"}]})";
  for (int i = 0; i < 1000; ++i) {
    float x = -640.0f + 16.0f + 32.0f * static_cast<float>(i % 40);
    float y = -360.0f + 14.4f + 28.8f * static_cast<float>(i / 40);
    objects += ",\n{\"name\": \"Box" + std::to_string(i) + "\", \"position\": [" +
               std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(i % 7) +
               "], \"components\": [" + R"({"kind": "BoxCollider", "size": [30, 26, 5]})";
    if (i < tappers) objects += R"(, {"kind": "BenchTapTarget"})";
    if (i < pollers) objects += R"(, {"kind": "BenchPollTarget"})";
    objects += "]}";
  }
  return "{\"objects\": [" + objects + "]}";
}

// One tap event handed to 1,000 subscribers, each casting its own ray.
void BM_TapTo1000Subscribers(benchmark::State& state) {
  Engine engine(EngineConfig::quiet());
  engine.loadSceneText(gridScene(1000, 0), "bench");
  engine.step(1.0 / 60.0);
  auto& hub = gestures(engine);
  int i = 0;
  for (auto _ : state) {
    TapEvent tap;
    tap.position = {static_cast<float>(16 + 32 * (i % 40)),
                    static_cast<float>(14 + 29 * (i / 40 % 25))};
    ++i;
    hub.multiTap.dispatch(tap);
  }
  state.counters["subscribers"] = static_cast<double>(hub.multiTap.size());
}
BENCHMARK(BM_TapTo1000Subscribers)->Unit(benchmark::kMicrosecond);

// The whole frame in which the finger lifts: recognizer, dispatch, rays,
// every component's update, the physics step.
void BM_TapFrameWith1000Subscribers(benchmark::State& state) {
  Engine engine(EngineConfig::quiet());
  engine.loadSceneText(gridScene(1000, 0), "bench");
  engine.step(1.0 / 60.0);
  Touch t;
  t.position = {656, 374};
  for (auto _ : state) {
    state.PauseTiming();
    t.phase = TouchPhase::Began;
    engine.input().touches = {t};
    engine.step(1.0 / 60.0);
    t.phase = TouchPhase::Ended;
    engine.input().touches = {t};
    state.ResumeTiming();
    engine.step(1.0 / 60.0);
  }
}
BENCHMARK(BM_TapFrameWith1000Subscribers)->Unit(benchmark::kMicrosecond);

// A frame with 10 moving fingers over 200 polling components (2,000 rays),
// among 1,000 colliders.
void BM_PollingFrame10Touches200Components(benchmark::State& state) {
  Engine engine(EngineConfig::quiet());
  engine.loadSceneText(gridScene(0, 200), "bench");
  engine.step(1.0 / 60.0);
  std::vector<Touch> touches(10);
  int frame = 0;
  for (auto _ : state) {
    for (int f = 0; f < 10; ++f) {
      touches[f].fingerId = f;
      touches[f].phase = TouchPhase::Moved;
      touches[f].position = {static_cast<float>(20 + 120 * f + frame % 40),
                             static_cast<float>(30 + 9 * f)};
    }
    ++frame;
    engine.input().touches = touches;
    engine.step(1.0 / 60.0);
  }
}
BENCHMARK(BM_PollingFrame10Touches200Components)->Unit(benchmark::kMicrosecond);

// One ray from the main camera into the 1,000 colliders, for scale.
void BM_OneHitTest(benchmark::State& state) {
  Engine engine(EngineConfig::quiet());
  engine.loadSceneText(gridScene(0, 0), "bench");
  engine.step(1.0 / 60.0);
  int i = 0;
  for (auto _ : state) {
    glm::vec2 p{static_cast<float>(16 + 32 * (i % 40)),
                static_cast<float>(14 + 29 * (i / 40 % 25))};
    ++i;
    benchmark::DoNotOptimize(hitTestBody(engine, p));
  }
}
BENCHMARK(BM_OneHitTest);

}  // namespace
}  // namespace pb

BENCHMARK_MAIN();
