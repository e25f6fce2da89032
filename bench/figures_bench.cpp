// One frame of logic and physics (no drawing) of a busy scene in which every
// kind of self-running figure moves: a bee in flight, a boat with a bone clip,
// runners on a looping route, and 20 props that fall and bounce.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "scene_objects/bouncing_prop.h"
#include "scene_objects/flower_bee.h"

namespace pb {
namespace {

// Gives one object with no comma around it, so the caller has to separate the entries. Runner 0
// starts at x = -400 and each next one 30 further right, so runner 3 starts at -310. "Route" must
// match the name of the waypoint object in the scene text.
std::string runner(int i) {
  const std::string n = std::to_string(i);
  return R"({"name": "Runner)" + n + R"(", "position": [)" + std::to_string(-400 + 30 * i) +
         R"(, -200, 10], "components": [
    {"kind": "SpriteRenderer", "picture": "🦊", "size": [60, 60]},
    {"kind": "SpriteAnimator", "clips": [{"name": "run", "loop": true, "fps": 12,
      "frames": [{"offset": [0, 4]}, {}, {"offset": [0, 6]}, {}]}]},
    {"kind": "StartRun", "Route": "Route", "DestroyAfterMove": false}]})";
}

// Builds the JSON in three pieces: the fixed objects with the "objects" array left open, the
// runners, then the end of that array and the templates. Components refer to other objects by name
// ("Flowers", "Air", "Start", "End", "Route"), so a rename has to be made in both places.
std::string busyScene() {
  std::string s = R"({"settings": {"gravity": [0, -981, 0]}, "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -1000],
     "components": [{"kind": "Camera", "orthographicSize": 300}]},
    {"name": "Gestures", "components": [{"kind": "GestureRecognizer"}]},
    {"name": "Ground", "position": [0, -260, 0], "components": [{"kind": "BoxCollider", "size": [1200, 20, 100]}]},
    {"name": "Flowers", "children": [{"name": "a", "position": [-400, -200, 0]},
      {"name": "b", "position": [-100, -220, 0]}, {"name": "c", "position": [250, -180, 0]},
      {"name": "d", "position": [450, -210, 0]}]},
    {"name": "Air", "children": [{"name": "high", "position": [0, 250, 0]},
      {"name": "left", "position": [-300, 150, 0]}]},
    {"name": "Bee", "position": [-400, -80, 0], "components": [
      {"kind": "SpriteRenderer", "picture": "🐝", "size": [40, 40]},
      {"kind": "SpriteAnimator", "playOnStart": false, "clips": [
        {"name": "fly", "fps": 10, "frames": ["🐝", {"offset": [0, 3]}]},
        {"name": "rest", "fps": 2, "frames": ["🐝", {"scale": 0.95}]}]},
      {"kind": "SoundSource", "clip": "sounds/buzz.ogg"},
      {"kind": "SphereCollider", "radius": 20, "isTrigger": true},
      {"kind": "beefly", "flowersCountainer": "Flowers", "AirPointCountainer": "Air",
       "StartClipName": "fly", "DoneClipName": "rest"}]},
    {"name": "Start", "position": [600, 0, 0]}, {"name": "End", "position": [-600, 0, 0]},
    {"name": "Boat", "position": [500, -120, 20], "components": [
      {"kind": "BoxCollider", "size": [140, 80, 20]},
      {"kind": "SoundSource", "clip": "sounds/splash.ogg"},
      {"kind": "BoneAnimator", "clips": [{"name": "default", "loop": true, "parts": [
        {"part": "Hull", "keys": [{"time": 0, "rotation": [0, 0, -3]}, {"time": 1, "rotation": [0, 0, 3]},
                                  {"time": 2, "rotation": [0, 0, -3]}]},
        {"part": "Hull/Sail", "keys": [{"time": 0, "scale": [1, 1, 1]}, {"time": 0.5, "scale": [0.9, 1, 1]},
                                       {"time": 1, "scale": [1, 1, 1]}]}]}]},
      {"kind": "Boot", "StartPos": "Start", "EndPos": "End"}],
     "children": [{"name": "Hull", "components": [{"kind": "SpriteRenderer", "picture": "⛵"}],
                   "children": [{"name": "Sail", "position": [0, 40, 0]}]}]},
    {"name": "Route", "children": [{"name": "w1", "position": [400, -200, 0]},
      {"name": "w2", "position": [400, -100, 0]}, {"name": "w3", "position": [-400, -100, 0]},
      {"name": "w4", "position": [-400, -200, 0]}]})";
  // The comma comes first because the text so far ends with the Route object; the last runner then
  // leaves no trailing comma.
  for (int i = 0; i < 4; ++i) s += ",\n" + runner(i);
  // The nut is a template, not a scene object, so that dropNuts can make as many copies as it
  // needs.
  return s + R"(], "templates": [{"name": "Nut", "components": [
    {"kind": "SpriteRenderer", "picture": "🌰", "size": [30, 30]},
    {"kind": "Rigidbody", "mass": 0.5}, {"kind": "SphereCollider", "radius": 14},
    {"kind": "SoundSource", "clip": "sounds/thump.ogg"}, {"kind": "Coco"}]}]})";
}

// Drops 20 fresh nuts in a row above the ground; the old ones are removed.
// Returns how many of the old ones had bounced.
int dropNuts(Engine& engine, std::vector<GameObject*>& nuts) {
  int bounced = 0;
  for (GameObject* n : nuts) {
    // The comparison adds 1 for a nut whose budget has fallen below 30000 and 0 otherwise. It is
    // read before the nut is destroyed.
    bounced += n->get<BouncingProp>()->budget() < 30000;
    engine.destroy(*n);
  }
  // The pointers now refer to destroyed objects; keeping them would make the next drop read and
  // destroy them again.
  nuts.clear();
  const GameObject* nut = engine.findPath("templates/Nut");
  // x runs from -500 to 450, within the 1200-wide ground, and the height repeats every five nuts:
  // nut 7 starts at x = -150, y = -136. The uneven heights keep the nuts from all landing at once.
  for (int i = 0; i < 20; ++i)
    nuts.push_back(&engine.instantiate(*nut, {-500.0f + 50.0f * i, -150.0f + 7.0f * (i % 5), 0},
                                       glm::quat(1, 0, 0, 0)));
  return bounced;
}

void BM_FrameOfEveryFigureMoving(benchmark::State& state) {
  EngineConfig config = EngineConfig::quiet();
  config.contentDir = PB_CONTENT_DIR;
  Engine engine(config);
  engine.loadSceneText(busyScene(), "busy.json");
  std::vector<GameObject*> nuts;
  // The list is still empty here, so nothing is counted and the result can be dropped.
  dropNuts(engine, nuts);
  // The first frame after loading also does start-up work, so it runs before the timed loop.
  engine.step(1.0 / 60.0);
  auto* bee = engine.findPath("Bee")->get<FlowerBee>();
  int frame = 0, drops = 0, bounced = 0;
  for (auto _ : state) {
    if (!bee->flying()) bee->SetNextTarget();  // always on the wing
    engine.step(1.0 / 60.0);
    // 150 frames of 1/60 s are 2.5 s of game time.
    if (++frame % 150 == 0) {  // the nuts have mostly settled: drop new ones
      state.PauseTiming();
      bounced += dropNuts(engine, nuts);
      ++drops;
      // The new nuts' first frame stays out of the timing too, and it does not advance `frame`.
      engine.step(1.0 / 60.0);
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = double(engine.objects().size());
  // Each drop counts the batch before it, so 450 iterations average three batches. A run shorter
  // than 150 iterations has no drop and reports 0, which then says nothing about bouncing.
  state.counters["nutsBounced"] = drops ? double(bounced) / drops : 0.0;  // of 20 per drop
}
BENCHMARK(BM_FrameOfEveryFigureMoving)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pb

BENCHMARK_MAIN();
