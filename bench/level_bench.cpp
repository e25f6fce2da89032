// The levels' own costs, logic only (no drawing, no mixing): reading and
// starting each level scene, and one frame of its logic, idle and with a
// finger sweeping across the figures (every polling figure casts its rays).
// The busiest level must load in under 20 ms and run a frame in under 0.5 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/input_state.h"
#include "platform/input/touch_tracker.h"

namespace pb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json readJson(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str(), nullptr, false);
}

bool holdsKind(const json& object, const std::string& kind) {
  if (!object.is_object()) return false;
  for (auto& c : object.value("components", json::array()))
    if (c.is_object() && c.value("kind", "") == kind) return true;
  for (auto& child : object.value("children", json::array()))
    if (holdsKind(child, kind)) return true;
  return false;
}

// The levels: the scenes of the manifest that carry the level's back button.
std::vector<std::string> levels() {
  const fs::path content = PB_CONTENT_DIR;
  const json manifest = readJson(content / "manifest.json");
  std::vector<std::string> out;
  if (!manifest.is_object()) return out;
  for (auto& name : manifest.value("scenes", json::array())) {
    const json scene = readJson(content / "scenes" / (name.get<std::string>() + ".json"));
    if (!scene.is_object()) continue;
    for (auto& o : scene.value("objects", json::array()))
      if (holdsKind(o, "GUIBackButton")) {
        out.push_back(name);
        break;
      }
  }
  return out;
}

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
