// Drawing costs: a frame of the busiest level drawn offscreen at 1280x720, and
// the player as a whole process from start to its first drawn frame, with its
// peak memory.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game_levels.h"
#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl/offscreen_target.h"
#include "platform/render/sdl/sdl_renderer.h"
#include "temp_dir.h"

extern char** environ;

namespace pb {
namespace {

// The level with the most objects among the game's scenes.
std::string busiestLevel() {
  std::string best;
  size_t most = 0;
  for (const std::string& name : test::gameLevels(PB_CONTENT_DIR)) {
    EngineConfig c;
    c.contentDir = PB_CONTENT_DIR;
    c.quietLog = true;
    Engine e(c);
    e.loadSceneNow(name);
    if (e.objects().size() > most) {
      most = e.objects().size();
      best = name;
    }
  }
  return best;
}

void drawLevel(benchmark::State& state, bool logic) {
  EngineConfig c;
  c.contentDir = PB_CONTENT_DIR;
  c.quietLog = true;
  Engine engine(c);
  std::string level = busiestLevel();
  engine.loadSceneNow(level);
  engine.step(1.0 / 60.0);
  OffscreenTarget target(1280, 720);
  SdlRenderer renderer(engine, target.renderer());
  renderer.draw(true);
  for (auto _ : state) {
    if (logic) engine.step(1.0 / 60.0);
    renderer.draw(true);
  }
  state.SetLabel(level + ", " + std::to_string(engine.objects().size()) + " objects");
}

void BM_DrawBusiestLevel1280x720(benchmark::State& state) { drawLevel(state, false); }
BENCHMARK(BM_DrawBusiestLevel1280x720)->Unit(benchmark::kMillisecond);

void BM_FrameAndDrawBusiestLevel1280x720(benchmark::State& state) { drawLevel(state, true); }
BENCHMARK(BM_FrameAndDrawBusiestLevel1280x720)->Unit(benchmark::kMillisecond);

// Start of the player to its first frame written as a picture (headless),
// as a whole process; reports its peak memory.
void BM_PlayerStartToFirstDrawnFrame(benchmark::State& state) {
  test::TempDir dir("pb-first-frame");
  std::string shot = (dir / "frame.png").string();
  std::vector<std::string> args = {PB_PLAYER, "--headless",   "--frames",
                                   "1",       "--screenshot", shot + "@0"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  long peakKb = 0;
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, PB_PLAYER, nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start the player");
      return;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the player failed");
      return;
    }
    peakKb = std::max(peakKb, long(usage.ru_maxrss));
  }
  state.counters["peak_MB"] = double(peakKb) / 1024.0;
}
BENCHMARK(BM_PlayerStartToFirstDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace pb

BENCHMARK_MAIN();
