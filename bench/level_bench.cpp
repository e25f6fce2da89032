// The levels' own costs, logic only (no drawing, no mixing): reading and
// starting each level scene, and one frame of its logic, idle and with a
// finger sweeping across the figures (every polling figure casts its rays).
// The busiest level must load in under 20 ms and run a frame in under 0.5 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/input_state.h"
#include "platform/input/touch_tracker.h"

namespace pb {
namespace {

const char* const kLevels[] = {"Farm", "Forest", "Pond", "Garden", "Beach", "Town"};

EngineConfig levelConfig() {
  EngineConfig c = EngineConfig::quiet();
  c.contentDir = PB_SOURCE_CONTENT_DIR;
  return c;
}

void prepare(Engine& engine) {
  engine.input().screenWidth = 1280;
  engine.input().screenHeight = 720;
}

void BM_LoadLevel(benchmark::State& state) {
  const std::string level = kLevels[state.range(0)];
  Engine engine(levelConfig());
  prepare(engine);
  for (auto _ : state) {
    engine.loadSceneNow(level);
    engine.step(1.0 / 60.0);  // the start steps run in the first frame
  }
  state.SetLabel(level);
  state.counters["objects"] = double(engine.objects().size());
}
BENCHMARK(BM_LoadLevel)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_LevelFrameIdle(benchmark::State& state) {
  const std::string level = kLevels[state.range(0)];
  Engine engine(levelConfig());
  prepare(engine);
  engine.loadSceneNow(level);
  for (int i = 0; i < 60; ++i) engine.step(1.0 / 60.0);
  for (auto _ : state) engine.step(1.0 / 60.0);
  state.SetLabel(level);
}
BENCHMARK(BM_LevelFrameIdle)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_LevelFrameFingerSweeping(benchmark::State& state) {
  const std::string level = kLevels[state.range(0)];
  Engine engine(levelConfig());
  prepare(engine);
  engine.loadSceneNow(level);
  for (int i = 0; i < 60; ++i) engine.step(1.0 / 60.0);
  TouchTracker finger;
  finger.down(0, {40, 500});
  float x = 40;
  for (auto _ : state) {
    x = x > 1240 ? 40 : x + 7;
    finger.move(0, {x, 500 + 150 * (x / 1280 - 0.5f)});
    engine.input().touches = finger.frame();
    engine.step(1.0 / 60.0);
  }
  state.SetLabel(level);
}
BENCHMARK(BM_LevelFrameFingerSweeping)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pb

BENCHMARK_MAIN();
