#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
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
// A tap is a finger down in its frame and up two frames later; a tap on an
// object lands on the screen point of its collider centre. A dt line gives
// that frame's time step, a size line the screen size from that frame on.
// Lines without a frame number are a recording's header:
//   seed <n>    size <w>x<h>    now <Y-M-D h:m:s>    language <name>
// A recording (a file whose first line starts with kRecordingMark) may have
// been cut off anywhere: its last line, if it does not end with a line
// break, is left out.
inline constexpr const char* kRecordingMark = "# picturebook recording";

class ScriptedInput {
 public:
  ScriptedInput() = default;
  static ScriptedInput fromFile(const std::filesystem::path& file);
  static ScriptedInput fromText(const std::string& text, const std::string& label);

  // Feeds the events of `frame` to the tracker and the screen size; returns
  // whether the back key is held in that frame. Throws InputError for a tap
  // on an unknown object.
  bool apply(long frame, TouchTracker& touches, Engine& engine);
  long lastFrame() const;

  // The header of a recording.
  std::optional<std::uint32_t> seed() const { return seed_; }
  std::optional<glm::ivec2> screenSize() const { return size_; }
  std::optional<std::string> startTime() const { return now_; }
  // The system language the session was played in (a name of the list).
  std::optional<std::string> language() const { return language_; }
  // The time step of a frame that has a dt line.
  std::optional<double> frameTime(long frame) const;
  // The last frame with a dt line, or -1: a recording ends there.
  long lastTimedFrame() const { return frameTimes_.empty() ? -1 : frameTimes_.rbegin()->first; }

 private:
  struct Event {
    long frame;
    enum Kind { Down, Move, Up, Back, Size, TapAt, TapObject } kind;
    int finger = 0;
    glm::vec2 pos{0.0f};
    std::string path;
    int line = 0;
  };
  std::vector<Event> events_;       // by frame
  size_t next_ = 0;                 // the first event not applied yet
  std::multimap<long, Event> ups_;  // the finger lifts of taps, by frame
  std::map<long, double> frameTimes_;
  std::optional<std::uint32_t> seed_;
  std::optional<glm::ivec2> size_;
  std::optional<std::string> now_;
  std::optional<std::string> language_;
  std::string label_;
  int tapFinger_ = 100;  // fingers the script's taps use, apart from its own
};

}  // namespace pb
