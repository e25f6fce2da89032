#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <map>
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
// A tap is a finger down in its frame and up two frames later; a tap on an
// object lands on the screen point of its collider centre.
class ScriptedInput {
 public:
  ScriptedInput() = default;
  static ScriptedInput fromFile(const std::filesystem::path& file);
  static ScriptedInput fromText(const std::string& text, const std::string& label);

  // Feeds the events of `frame` to the tracker; returns whether the back key
  // is held in that frame. Throws InputError for a tap on an unknown object.
  bool apply(long frame, TouchTracker& touches, Engine& engine);
  long lastFrame() const;

 private:
  struct Event {
    long frame;
    enum Kind { Down, Move, Up, Back, TapAt, TapObject } kind;
    int finger = 0;
    glm::vec2 pos{0.0f};
    std::string path;
    int line = 0;
  };
  std::vector<Event> events_;       // by frame
  size_t next_ = 0;                 // the first event not applied yet
  std::multimap<long, Event> ups_;  // the finger lifts of taps, by frame
  std::string label_;
  int tapFinger_ = 100;  // fingers the script's taps use, apart from its own
};

}  // namespace pb
