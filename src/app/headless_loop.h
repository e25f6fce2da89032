#pragma once

namespace pb {

// The most frames a run plays when no --frames says how many: a script or a
// screenshot further on needs --frames (about 4.6 hours of play at 60 frames
// a second).
inline constexpr long kMostFramesUnasked = 1'000'000;

class Engine;
class FrameStep;
class ScriptedInput;
struct PlayerOptions;

// The frames of a run without a window, each at the fixed frame time (or the
// one a recording gives it): as many as asked, else as the script and the
// screenshots need (600 at least, kMostFramesUnasked at most), or up to a
// recording's last timed frame.
// Frames are drawn only for a screenshot, into an offscreen picture the size
// of the screen; sounds go to the silent device (audio_device.h). Returns the exit code: 0, 1 when a screenshot could not be
// written, 3 when a component was switched off by an error.
int runHeadless(Engine& engine, FrameStep& step, ScriptedInput& script,
                const PlayerOptions& opt);

}  // namespace pb
