// The levels' own costs, logic only (no drawing, no mixing): reading and
// starting each level scene, and one frame of its logic, idle and with a
// finger sweeping across the figures (every polling figure casts its rays).
// The busiest level must load in under 20 ms and run a frame in under 0.5 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game_levels.h"
#include "platform/core/engine.h"
#include "platform/core/input_state.h"
#include "platform/input/touch_tracker.h"

namespace pb {
namespace {

// The levels: the scenes of the manifest that carry the level's back button.
std::vector<std::string> levels() { return test::gameLevels(PB_CONTENT_DIR); }

EngineConfig levelConfig() {
  EngineConfig c = EngineConfig::quiet();
  c.contentDir = PB_CONTENT_DIR;
  return c;
}

void prepare(Engine& engine) {
  engine.input().screenWidth = 1280;
  engine.input().screenHeight = 720;
}

void BM_LoadLevel(benchmark::State& state, const std::string& level) {
  Engine engine(levelConfig());
  prepare(engine);
  for (auto _ : state) {
    engine.loadSceneNow(level);
    engine.step(1.0 / 60.0);  // the start steps run in the first frame
  }
  state.SetLabel(level);
  state.counters["objects"] = double(engine.objects().size());
}

void BM_LevelFrameIdle(benchmark::State& state, const std::string& level) {
  Engine engine(levelConfig());
  prepare(engine);
  engine.loadSceneNow(level);
  for (int i = 0; i < 60; ++i) engine.step(1.0 / 60.0);
  for (auto _ : state) engine.step(1.0 / 60.0);
  state.SetLabel(level);
}

void BM_LevelFrameFingerSweeping(benchmark::State& state, const std::string& level) {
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
}  // namespace
}  // namespace pb

int main(int argc, char** argv) {
  for (const std::string& level : pb::levels()) {
    benchmark::RegisterBenchmark(("BM_LoadLevel/" + level).c_str(), pb::BM_LoadLevel, level)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_LevelFrameIdle/" + level).c_str(), pb::BM_LevelFrameIdle,
                                 level)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_LevelFrameFingerSweeping/" + level).c_str(),
                                 pb::BM_LevelFrameFingerSweeping, level)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
