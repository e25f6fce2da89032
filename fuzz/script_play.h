#pragma once
// What the scripted-input and recording fuzz targets share: a small scene
// with something to tap, something falling and fingers to follow, played
// frame by frame through the player's own frame step as a script drives it.
#include <algorithm>
#include <string>

#include "app/frame_step.h"
#include "app/scripted_input.h"
#include "platform/core/engine.h"
#include "platform/services/date_time.h"
#include "platform/services/day_clock.h"

namespace pb::fuzz {

constexpr long kMostFrames = 240;

inline const char* kScene = R"({"settings": {"physicsStep": 0.02}, "objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"kind": "Camera", "orthographicSize": 5}]},
  {"name": "Gestures", "components": [{"kind": "GestureRecognizer"}]},
  {"name": "Ground", "position": [0, -4, 0], "components": [{"kind": "BoxCollider", "size": [20, 1, 4]}]},
  {"name": "Box", "position": [2, 1, 0], "components": [{"kind": "BoxCollider"}]},
  {"name": "Ball Two", "position": [-2, 3, 0],
   "components": [{"kind": "Rigidbody"}, {"kind": "SphereCollider"}]}
]})";

// Reads `text` as a script and plays its first frames; a refused script or
// a tap on an object the scene does not have is fine, anything else that
// escapes, crashes or trips a sanitizer is a fault.
inline void play(const std::string& text) {
  ScriptedInput script;
  try {
    script = ScriptedInput::fromText(text, "fuzz.txt");
  } catch (const InputError&) {
    return;
  }
  EngineConfig config = EngineConfig::quiet();
  config.contentDir = PB_CONTENT_DIR;
  if (auto seed = script.seed()) {
    config.seed = *seed;
    config.generatorSeed = *seed;
  }
  Engine engine(config);
  if (auto now = script.startTime())
    if (auto when = parseDateTime(*now)) engine.service<DayClock>().set(*when);
  glm::ivec2 size = script.screenSize().value_or(glm::ivec2(1280, 720));
  engine.input().screenWidth = size.x;
  engine.input().screenHeight = size.y;
  engine.loadSceneText(kScene, "fuzz.json");
  FrameStep step(engine, script, {}, {});
  long frames = std::min(kMostFrames, std::max(script.lastFrame(), script.lastTimedFrame()) + 1);
  try {
    for (long i = 0; i < frames && !engine.app().quitRequested(); ++i)
      step.run(script.frameTime(step.nextFrame()).value_or(1.0 / 60.0), false);
  } catch (const InputError&) {
  }
}

}  // namespace pb::fuzz
