#include "app/headless_loop.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <memory>

#include "app/frame_step.h"
#include "app/player_options.h"
#include "app/scripted_input.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/engine.h"
#include "platform/net/http_client.h"
#include "platform/net/picture_worker.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl/offscreen_target.h"
#include "platform/render/sdl/sdl_renderer.h"

namespace pb {
namespace {
constexpr long kHeadlessDefaultFrames = 600;
}  // namespace

int runHeadless(Engine& engine, FrameStep& step, ScriptedInput& script,
                const PlayerOptions& opt) {
  double dt = opt.fixedDt.value_or(1.0 / 60.0);
  // A scripted run sees every web answer and every picture decoded in the
  // frame after it was asked. A recording's replay waits for each web answer
  // too, and fails those its "late web" lines name, as the window did; its
  // pictures have the wait they were recorded with.
  const double forever = std::numeric_limits<double>::infinity();
  engine.service<HttpClient>().setWaitEachPoll(true, forever);
  engine.service<PictureWorker>().setWaitEachPoll(
      true, script.lastTimedFrame() >= 0 ? kRecordedWaitSeconds : forever);
  // The sounds go to a device that takes them and sends them nowhere.
  auto& mixer = engine.service<AudioMixer>();
  mixer.setDevice(std::make_unique<SilentAudioDevice>());
  mixer.open();
  long frames = opt.frames.value_or(std::max(
      {kHeadlessDefaultFrames, script.lastFrame() + 1, step.lastScreenshotFrame() + 1}));
  // A recording ends with its last timed frame.
  if (!opt.frames && script.lastTimedFrame() >= 0) frames = script.lastTimedFrame() + 1;
  std::unique_ptr<OffscreenTarget> target;
  std::unique_ptr<Renderer> drawer;
  if (!opt.screenshots.empty()) {
    target = std::make_unique<OffscreenTarget>(opt.width, opt.height);
    drawer = std::make_unique<SdlRenderer>(engine, target->renderer());
  }
  bool ok = true;
  for (long i = 0; i < frames; ++i) {
    step.run(script.frameTime(step.nextFrame()).value_or(dt), false);
    if (drawer && step.wantsScreenshot())
      ok = step.takeScreenshots([&](const std::filesystem::path& file) {
             drawer->draw(true);
             return target->savePng(file);
           }) &&
           ok;
    if (engine.app().quitRequested()) {
      if (!opt.noQuit) break;
      engine.app().withdrawQuit();  // the game stays where it is: in the menu
    }
  }
  if (!ok) return 1;
  if (int failed = engine.componentFailures()) {
    std::cerr << "picturebook: " << failed
              << (failed == 1 ? " component was" : " components were")
              << " switched off by an error (see the log)\n";
    return 3;
  }
  return 0;
}

}  // namespace pb
