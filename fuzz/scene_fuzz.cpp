// Fuzz target for the scene loader: any text is loaded as a scene, and a
// scene that loads is played for a few frames with fingers on the screen
// and drawn offscreen. A refused scene is fine; anything else that escapes,
// crashes or trips a sanitizer is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/touch_tracker.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl/offscreen_target.h"
#include "platform/render/sdl/sdl_renderer.h"

namespace {

constexpr int kWidth = 320, kHeight = 180;
constexpr int kFrames = 6;

pb::OffscreenTarget& target() {
  static pb::OffscreenTarget t(kWidth, kHeight);
  return t;
}

void play(pb::Engine& engine, pb::Renderer& drawer, pb::TouchTracker& fingers) {
  for (int frame = 0; frame < kFrames; ++frame) {
    // A tap in the middle, a drag across and the back key once.
    if (frame == 0) fingers.down(0, {kWidth / 2.0f, kHeight / 2.0f});
    if (frame == 1) fingers.up(0);
    if (frame == 2) fingers.down(1, {10.0f, 20.0f});
    if (frame == 3) fingers.move(1, {kWidth - 10.0f, kHeight - 20.0f});
    if (frame == 4) fingers.up(1);
    engine.input().touches = fingers.frame();
    engine.input().backKeyDown = frame == 5;
    engine.step(1.0 / 60.0);
    drawer.draw(true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pb::EngineConfig config = pb::EngineConfig::quiet();
  config.contentDir = PB_CONTENT_DIR;
  pb::Engine engine(config);
  engine.input().screenWidth = kWidth;
  engine.input().screenHeight = kHeight;
  try {
    engine.loadSceneText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  } catch (const pb::SceneError&) {
    return 0;
  }
  pb::SdlRenderer drawer(engine, target().renderer());
  pb::TouchTracker fingers;
  // A scene the frames ask for (the back key's menu, a level) that is refused
  // ends the run as it ends the player's.
  try {
    play(engine, drawer, fingers);
  } catch (const pb::SceneError&) {
  }
  return 0;
}
