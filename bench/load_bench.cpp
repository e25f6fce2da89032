// What a scene costs to load, up to its first frame (where the physics scene
// is built) and back out again: a deep chain of nested objects and a flat scene full of
// colliders. Both must grow linearly with the number of objects; a chain
// deeper than the loader allows is refused, and the refusal is timed too.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/engine.h"

namespace pb {
namespace {

// `depth` objects, each the only child of the one before.
std::string chainScene(int depth) {
  std::string s = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) {
    if (i) s += R"(, "children": [)";
    s += R"({"name": "n)" + std::to_string(i) + R"(", "position": [1, 0, 0])";
  }
  for (int i = 0; i < depth; ++i) s += i + 1 < depth ? "}]" : "}";
  return s + "]}";
}

// `chains` roots, each heading a chain `depth` objects deep.
std::string forestScene(int chains, int depth) {
  std::string s = R"({"objects": [)";
  for (int c = 0; c < chains; ++c) {
    if (c) s += ",";
    for (int i = 0; i < depth; ++i) {
      if (i) s += R"(, "children": [)";
      s += R"({"name": "c)" + std::to_string(c) + "_" + std::to_string(i) + R"(")";
    }
    for (int i = 0; i < depth; ++i) s += i + 1 < depth ? "}]" : "}";
  }
  return s + "]}";
}

// `count` objects on a grid `spacing` apart, each with a box collider 2 wide
// (and a kinematic rigid body when `bodies`).
std::string colliderScene(int count, bool bodies, int spacing = 3) {
  std::string s = R"({"objects": [)";
  for (int i = 0; i < count; ++i) {
    if (i) s += ",";
    s += R"({"name": "box)" + std::to_string(i) + R"(", "position": [)" +
         std::to_string((i % 200) * spacing) + ", " + std::to_string((i / 200) * spacing) +
         R"(, 0], "components": [{"kind": "BoxCollider", "size": [2, 2, 2]})" +
         (bodies ? R"(, {"kind": "Rigidbody", "isKinematic": true})" : "") + "]}";
  }
  return s + "]}";
}

// One rigid body whose children carry `count` box colliders.
std::string compoundScene(int count) {
  std::string s = R"({"objects": [{"name": "body", "components": [{"kind": "Rigidbody",
      "isKinematic": true}], "children": [)";
  for (int i = 0; i < count; ++i) {
    if (i) s += ",";
    s += R"({"name": "part)" + std::to_string(i) + R"(", "position": [)" +
         std::to_string((i % 200) * 3) + ", " + std::to_string((i / 200) * 3) +
         R"(, 0], "components": [{"kind": "BoxCollider", "size": [2, 2, 2]}]})";
  }
  return s + "]}]}";
}

// A scene's whole life but its play: a fresh engine loads the text, runs the
// first frame and unloads it again. A refused scene is counted, not an error.
void loadAndStep(benchmark::State& state, const std::string& text) {
  int refused = 0;
  for (auto _ : state) {
    auto engine = std::make_unique<Engine>(EngineConfig::quiet());
    try {
      engine->loadSceneText(text, "bench.json");
      engine->step(1.0 / 60.0);
    } catch (const SceneError&) {
      ++refused;
    }
    engine.reset();
  }
  state.counters["refused"] = refused;
  state.counters["bytes"] = double(text.size());
}

void BM_LoadChain(benchmark::State& state) { loadAndStep(state, chainScene(int(state.range(0)))); }
BENCHMARK(BM_LoadChain)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadChain)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same 20,000 objects in chains 50 deep: linear in the objects.
void BM_LoadChains50Deep(benchmark::State& state) {
  loadAndStep(state, forestScene(int(state.range(0)) / 50, 50));
}
BENCHMARK(BM_LoadChains50Deep)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LoadColliders(benchmark::State& state) {
  loadAndStep(state, colliderScene(int(state.range(0)), false));
}
BENCHMARK(BM_LoadColliders)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Every collider in the same place, as a copied-and-pasted scene has them.
void BM_LoadStackedColliders(benchmark::State& state) {
  loadAndStep(state, colliderScene(int(state.range(0)), false, 0));
}
BENCHMARK(BM_LoadStackedColliders)
    ->Arg(2000)
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStackedColliders)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadCollidersWithBodies(benchmark::State& state) {
  loadAndStep(state, colliderScene(int(state.range(0)), true));
}
BENCHMARK(BM_LoadCollidersWithBodies)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCollidersWithBodies)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadCollidersOfOneBody(benchmark::State& state) {
  loadAndStep(state, compoundScene(int(state.range(0))));
}
BENCHMARK(BM_LoadCollidersOfOneBody)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCollidersOfOneBody)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pb

BENCHMARK_MAIN();
