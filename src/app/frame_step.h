#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/player_options.h"
#include "platform/input/touch_tracker.h"

namespace pb {

class Engine;
class ScriptedInput;

// While a window records, a frame waits this long at most for the web
// answers and pictures it asked for; what has not come by then fails. The
// recording names each web request that failed so ("late web"), and its
// replay fails just those, waiting for the rest as long as they take.
inline constexpr double kRecordedWaitSeconds = 1.0 / 60.0;

// One frame of the game as the player runs it, for the window's loop and the
// headless one alike: the frame's scripted input, the live fingers and back
// key, the engine's frame, then the hook a test watches it with; and the
// screenshots asked for that frame. Not owning anything it is given.
class FrameStep {
 public:
  FrameStep(Engine& engine, ScriptedInput& script, std::vector<Screenshot> shots,
            std::function<void(Engine&)> afterFrame);

  // The fingers a window feeds; a frame takes in what they did since the last.
  TouchTracker& touches() { return touches_; }
  // The number of the frame that runs next.
  long nextFrame() const;
  // Runs the next frame `dt` seconds after the last; `keyBack`: the window's
  // back key counts as held in it.
  void run(double dt, bool keyBack);
  // The game asked to quit, or the frame just run was the last of `frames`.
  bool finished(std::optional<long> frames) const;
  // A screenshot is asked for the frame just run or a later one.
  bool wantsScreenshot() const;
  // Writes the screenshots asked for the frame just run with `save`; false
  // (with a message) when one could not be written.
  bool takeScreenshots(const std::function<bool(const std::filesystem::path&)>& save) const;
  // The last frame a screenshot is asked for, or -1.
  long lastScreenshotFrame() const;

 private:
  Engine& engine_;
  ScriptedInput& script_;
  std::vector<Screenshot> shots_;
  std::function<void(Engine&)> afterFrame_;
  TouchTracker touches_;
  bool stepped_ = false;
};

}  // namespace pb
