// Scripted input played frame by frame: the whole script must cost time
// linear in its length, and so must many taps in one frame of a level (the
// touch list and the gesture recognizer find each finger by its id).
#include <benchmark/benchmark.h>

#include <string>

#include "app/scripted_input.h"
#include "platform/core/engine.h"
#include "platform/input/touch_tracker.h"

namespace pb {
namespace {

// One finger down, moved and lifted over three frames, `events` lines in all.
std::string script(int events) {
  std::string s;
  for (int i = 0; i < events; ++i) {
    int frame = i, finger = i % 5;
    switch (i % 3) {
      case 0:
        s += std::to_string(frame) + " down " + std::to_string(finger) + " 100 100\n";
        break;
      case 1:
        s += std::to_string(frame) + " move " + std::to_string(finger) + " 200 120\n";
        break;
      default:
        s += std::to_string(frame) + " up " + std::to_string(finger) + "\n";
    }
  }
  return s;
}

void BM_PlayScriptedInput(benchmark::State& state) {
  Engine engine(EngineConfig::quiet());
  std::string text = script(int(state.range(0)));
  for (auto _ : state) {
    auto input = ScriptedInput::fromText(text, "bench.txt");
    TouchTracker touches;
    long last = input.lastFrame();
    for (long frame = 0; frame <= last; ++frame) {
      input.apply(frame, touches, engine);
      benchmark::DoNotOptimize(touches.frame());
    }
  }
}
BENCHMARK(BM_PlayScriptedInput)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// `taps` taps in frame 1 of the farm, on points spread over the screen,
// played to their lifts.
void BM_TapsInOneFrame(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < state.range(0); ++i)
    text += "1 tap " + std::to_string(100 + i % 1000) + " " + std::to_string(100 + i / 1000 % 500) +
            "\n";
  EngineConfig c = EngineConfig::quiet();
  c.contentDir = PB_CONTENT_DIR;
  Engine engine(c);
  engine.input().screenWidth = 1280;
  engine.input().screenHeight = 720;
  for (auto _ : state) {
    state.PauseTiming();
    engine.loadSceneNow("Farm");
    auto input = ScriptedInput::fromText(text, "taps.txt");
    TouchTracker touches;
    state.ResumeTiming();
    for (long frame = 0; frame <= input.lastFrame() + 1; ++frame) {
      input.apply(frame, touches, engine);
      engine.input().touches = touches.frame();
      engine.step(1.0 / 60.0);
    }
  }
}
BENCHMARK(BM_TapsInOneFrame)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pb

BENCHMARK_MAIN();
