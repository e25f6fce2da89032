#pragma once

namespace pb {

class Engine;
class FrameStep;
class ScriptedInput;
struct PlayerOptions;

// The frames of a run without a window, each at the fixed frame time (or the
// one a recording gives it): as many as asked, else as the script and the
// screenshots need (600 at least), or up to a recording's last timed frame.
// Frames are drawn only for a screenshot, into an offscreen picture the size
// of the screen; sounds go to the silent device (audio_device.h). Returns the exit code: 0, 1 when a screenshot could not be
// written, 3 when a component was switched off by an error.
int runHeadless(Engine& engine, FrameStep& step, const ScriptedInput& script,
                const PlayerOptions& opt);

}  // namespace pb
