/*
 * Puts a frame's input into the engine, steps it, and then compares the engine's frame number with
 * the asked frame count and screenshots, so those checks belong after run().
 */
#include "app/frame_step.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>

#include "app/scripted_input.h"
#include "platform/core/engine.h"

namespace pb {

FrameStep::FrameStep(Engine& engine, ScriptedInput& script, std::vector<Screenshot> shots,
                     std::function<void(Engine&)> afterFrame)
    : engine_(engine),
      script_(script),
      shots_(std::move(shots)),
      afterFrame_(std::move(afterFrame)) {}

long FrameStep::nextFrame() const {
  // Until the first step the clock's number is itself the next frame; after it, that number is the
  // frame just run.
  return static_cast<long>(engine_.clock().frame) + (stepped_ ? 1 : 0);
}

void FrameStep::run(double dt, bool keyBack) {
  // apply() comes first, since a true keyBack on the left would short-circuit past the frame's
  // scripted input.
  bool back = script_.apply(nextFrame(), touches_, engine_) || keyBack;
  engine_.input().touches = touches_.frame();
  engine_.input().backKeyDown = back;
  engine_.step(dt);
  stepped_ = true;
  if (afterFrame_) afterFrame_(engine_);
}

bool FrameStep::finished(std::optional<long> frames) const {
  // Frames count from 0: with 3 asked for, frame 2 is the last.
  return engine_.app().quitRequested() ||
         (frames && static_cast<long>(engine_.clock().frame) + 1 >= *frames);
}

long FrameStep::lastScreenshotFrame() const {
  long last = -1;
  for (auto& s : shots_) last = std::max(last, s.frame);
  return last;
}

bool FrameStep::wantsScreenshot() const {
  return lastScreenshotFrame() >= static_cast<long>(engine_.clock().frame);
}

bool FrameStep::takeScreenshots(
    const std::function<bool(const std::filesystem::path&)>& save) const {
  bool ok = true;
  long n = static_cast<long>(engine_.clock().frame);
  for (auto& s : shots_) {
    if (s.frame != n) continue;
    if (!save(s.file)) {
      std::cerr << "picturebook: cannot write " << s.file.string() << ": " << SDL_GetError()
                << "\n";
      ok = false;
    }
  }
  return ok;
}

}  // namespace pb
