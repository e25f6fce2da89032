#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pb {

class Engine;
class TouchTracker;

// A scripted-input file that cannot be used; names the file and line.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Touches and back-key presses read from a file, replayed frame by frame:
//   <frame> down|move <finger> <x> <y>   <frame> up <finger>   <frame> back
//   <frame> tap <x> <y>                  <frame> tap <object path>
//   <frame> dt <seconds>                 <frame> size <w>x<h>
//   <frame> late web <url>
// A tap is a finger down in its frame and up two frames later; a tap on an
// object lands on the screen point of its collider centre. A dt line gives
// that frame's time step (above 0, at most kMaxFrameTime), a size line the
// screen size from that frame on (1 to kMaxScreenSide pixels a side), a
// late web line a request a recorded window gave up on in that frame, which
// the replay gives up on too.
// Lines without a frame number are a recording's header:
//   seed <n>    size <w>x<h>    now <Y-M-D h:m:s>    language <name>
// (its size as the command line's: kMinScreenSide to kMaxScreenSide).
// A recording (a file whose first line starts with kRecordingMark) may have
// been cut off anywhere: its last line, if it does not end with a line
// break, is left out. A leading UTF-8 byte-order mark is skipped.
//
// The whole script is read once up front, so that a line it cannot play
// stops it before the first frame; a script whose frames come in order (a
// recording always does) is then read again as its frames are played
// rather than held, so a long one costs no memory for its length.
inline constexpr const char* kRecordingMark = "# picturebook recording";
// The longest frame time a script may give, as --fixed-dt.
inline constexpr double kMaxFrameTime = 1.0;
// The screen's sides: an offscreen picture of 8192 x 8192 is 256 MB.
inline constexpr int kMinScreenSide = 16;
inline constexpr int kMaxScreenSide = 8192;

class ScriptedInput {
 public:
  ScriptedInput();
  ~ScriptedInput();
  ScriptedInput(ScriptedInput&&) noexcept;
  ScriptedInput& operator=(ScriptedInput&&) noexcept;

  static ScriptedInput fromFile(const std::filesystem::path& file);
  static ScriptedInput fromText(const std::string& text, const std::string& label);

  // Feeds the events of `frame` to the tracker and the screen size; returns
  // whether the back key is held in that frame. Frames come in order; a
  // frame's events are fed once. Throws InputError for a tap on an unknown
  // object.
  bool apply(long frame, TouchTracker& touches, Engine& engine);
  // The last frame the script does anything in (a tap's lift included), or -1.
  long lastFrame() const { return lastFrame_; }

  // The header of a recording.
  std::optional<std::uint32_t> seed() const { return seed_; }
  std::optional<glm::ivec2> screenSize() const { return size_; }
  std::optional<std::string> startTime() const { return now_; }
  // The system language the session was played in (a name of the list).
  std::optional<std::string> language() const { return language_; }
  // The time step of `frame` if it has a dt line. Frames come in order, as
  // to apply, and a frame's time is asked for before it is applied.
  std::optional<double> frameTime(long frame);
  // The last frame with a dt line, or -1: a recording ends there.
  long lastTimedFrame() const { return lastTimedFrame_; }

  struct Event {
    long frame = 0;
    enum Kind { Down, Move, Up, Back, Size, Dt, LateWeb, TapAt, TapObject } kind = Back;
    int finger = 0;
    glm::vec2 pos{0.0f};
    double dt = 0.0;
    std::string path;
    int line = 0;
  };
  class Lines;

 private:
  static ScriptedInput read(std::unique_ptr<std::istream> in, const std::string& label);
  bool nextEvent(Event& e);
  void load(long frame);

  std::unique_ptr<std::istream> in_;  // the script, read on while it plays
  std::unique_ptr<Lines> lines_;
  std::vector<Event> held_;  // a script out of frame order, sorted by frame
  size_t nextHeld_ = 0;
  std::optional<Event> ahead_;  // the first event of a frame not loaded yet
  std::vector<Event> current_;  // the events of frame loaded_
  long loaded_ = -1;
  bool applied_ = false;
  std::multimap<long, Event> ups_;  // the finger lifts of taps, by frame
  long lastFrame_ = -1;
  long lastTimedFrame_ = -1;
  std::optional<std::uint32_t> seed_;
  std::optional<glm::ivec2> size_;
  std::optional<std::string> now_;
  std::optional<std::string> language_;
  std::string label_;
  int tapFinger_ = 100;  // fingers the script's taps use, apart from its own
};

}  // namespace pb
