// The engine's own costs: one frame of a big scene, reading a big scene file,
// and the player's start to its first frame as a whole process.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "temp_dir.h"

extern char** environ;

namespace pb {

// A component with a little per-frame work: it turns its object.
class Spinner : public Component {
 public:
  float speed = 90;
  void update() override {
    gameObject().rotateLocal({0, 0, 1}, speed * float(engine().clock().deltaTime));
  }
};
PB_COMPONENT(Spinner) { c.field("speed", &Spinner::speed); }

namespace {

// 2,000 objects in groups of four (a parent with three children); every
// fourth object spins, so 500 components work each frame.
std::string bigScene(int objects) {
  std::string s = R"({"objects": [)";
  for (int i = 0; i < objects / 4; ++i) {
    if (i) s += ",";
    std::string n = std::to_string(i);
    s += R"({"name": "group)" + n + R"(", "position": [)" + std::to_string(i % 100) + ", " +
         std::to_string(i / 100) +
         R"(, 0], "components": [{"kind": "Spinner", "speed": 45}], "children": [)";
    for (int k = 0; k < 3; ++k) {
      if (k) s += ",";
      s += R"({"name": "leaf)" + std::to_string(k) + R"(", "tag": "Leaf", "position": [1, 0, 0]})";
    }
    s += "]}";
  }
  return s + "]}";
}

void BM_FrameOf2000Objects(benchmark::State& state) {
  Engine engine(EngineConfig::quiet());
  engine.loadSceneText(bigScene(2000), "big.json");
  engine.step(1.0 / 60.0);
  for (auto _ : state) engine.step(1.0 / 60.0);
  state.counters["objects"] = double(engine.objects().size());
}
BENCHMARK(BM_FrameOf2000Objects)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneOf2000Objects(benchmark::State& state) {
  Engine engine(EngineConfig::quiet());
  std::string text = bigScene(2000);
  for (auto _ : state) engine.loadSceneText(text, "big.json");
  state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_LoadSceneOf2000Objects)->Unit(benchmark::kMillisecond);

// Start to first frame: the player runs one headless frame and exits.
void BM_PlayerStartToFirstFrame(benchmark::State& state) {
  test::TempDir prefs("pb-bench-prefs");
  std::string prefsArg = prefs.string();
  for (auto _ : state) {
    const char* argv[] = {PB_PLAYER, "--headless",     "--frames", "1",
                          "--prefs", prefsArg.c_str(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, PB_PLAYER, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("cannot start the player");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the player failed");
      break;
    }
  }
}
BENCHMARK(BM_PlayerStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pb

BENCHMARK_MAIN();
