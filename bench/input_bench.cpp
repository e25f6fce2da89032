// Scripted input played frame by frame: the whole script must cost time
// linear in its length.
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

}  // namespace
}  // namespace pb

BENCHMARK_MAIN();
