// What many colliders cost as they come into the physics scene, for four
// layouts of the same count of 2-unit boxes 3 apart: in one long row, in 100
// rows (a wide level), in a square, and all in one place (a copied and pasted
// pile). Each phase is timed on its own: reading the scene, putting
// the colliders into the physics scene (the first sync, which the first step
// or ray cast runs), the first physics step and a later one, and one ray
// cast. Every phase must grow linearly with the count in every layout. The
// same boxes as kinematic bodies are timed beside them: bodies still come in
// one at a time, as Bullet takes them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace pb {
namespace {

enum class Layout { Row, Rows, Square, Pile };

// `count` objects with a 2-unit box collider each (and a kinematic rigid body
// when `bodies`).
std::string sceneOf(int count, Layout layout, bool bodies = false) {
  int perRow = 1;
  double spacing = 3.0;
  switch (layout) {
    case Layout::Row: perRow = count; break;
    case Layout::Rows: perRow = (count + 99) / 100; break;
    case Layout::Square: perRow = static_cast<int>(std::ceil(std::sqrt(count))); break;
    case Layout::Pile: spacing = 0.0; break;
  }
  std::string s = R"({"objects": [)";
  for (int i = 0; i < count; ++i) {
    if (i) s += ",";
    s += R"({"name": "box)" + std::to_string(i) + R"(", "position": [)" +
         std::to_string((i % perRow) * spacing) + ", " + std::to_string((i / perRow) * spacing) +
         R"(, 0], "components": [{"kind": "BoxCollider", "size": [2, 2, 2]})" +
         (bodies ? R"(, {"kind": "Rigidbody", "isKinematic": true})" : "") + "]}";
  }
  return s + "]}";
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// One fresh engine per iteration; the benchmark's time is the sum of the
// phases, each phase's mean is a counter of its own (seconds).
void phases(benchmark::State& state, Layout layout, bool bodies = false) {
  const int count = static_cast<int>(state.range(0));
  const std::string text = sceneOf(count, layout, bodies);
  double load = 0, add = 0, first = 0, later = 0, ray = 0;
  int hits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>(EngineConfig::quiet());
    auto& physics = engine->service<PhysicsWorld>();
    const double h = physics.fixedStep();
    state.ResumeTiming();
    auto t = Clock::now();
    engine->loadSceneText(text, "bench.json");
    load += since(t);
    t = Clock::now();
    physics.sync();
    add += since(t);
    t = Clock::now();
    engine->step(h);
    first += since(t);
    t = Clock::now();
    engine->step(h);
    later += since(t);
    t = Clock::now();
    // Straight down the middle column, onto the nearest box.
    auto hit = physics.raycast({{0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}});
    ray += since(t);
    hits += hit ? 1 : 0;
    state.PauseTiming();
    if (physics.stepsTaken() != 2) state.SkipWithError("a frame did not take one physics step");
    engine.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["load_s"] = load / n;
  state.counters["add_s"] = add / n;
  state.counters["step1_s"] = first / n;
  state.counters["step2_s"] = later / n;
  state.counters["ray_s"] = ray / n;
  state.counters["hits"] = hits / n;
}

void BM_CollidersRow(benchmark::State& state) { phases(state, Layout::Row); }
void BM_CollidersRows(benchmark::State& state) { phases(state, Layout::Rows); }
void BM_CollidersSquare(benchmark::State& state) { phases(state, Layout::Square); }
void BM_CollidersPile(benchmark::State& state) { phases(state, Layout::Pile); }
void BM_KinematicBodiesRow(benchmark::State& state) { phases(state, Layout::Row, true); }
void BM_KinematicBodiesSquare(benchmark::State& state) { phases(state, Layout::Square, true); }

#define PB_COLLIDER_COUNTS \
  Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Iterations(1)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_CollidersRow)->PB_COLLIDER_COUNTS;
BENCHMARK(BM_CollidersRows)->PB_COLLIDER_COUNTS;
BENCHMARK(BM_CollidersSquare)->PB_COLLIDER_COUNTS;
BENCHMARK(BM_CollidersPile)->PB_COLLIDER_COUNTS;
BENCHMARK(BM_KinematicBodiesRow)
    ->Arg(5000)->Arg(10000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KinematicBodiesSquare)
    ->Arg(5000)->Arg(10000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pb

BENCHMARK_MAIN();
