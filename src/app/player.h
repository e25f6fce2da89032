#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pb {

class Engine;
class WindowClock;

// Ways for a test to take part in a windowed run, in every frame: before the
// window's events of the frame are read (to push SDL events), and after the
// engine ran the frame (to read its state); and the clock the window's loop
// goes by (none: the machine's steady clock), not owned.
struct PlayerHooks {
  std::function<void(long frame)> beforeEvents;
  std::function<void(Engine&)> afterFrame;
  WindowClock* clock = nullptr;
};

// Runs the game as the command line says (see --help) and returns the exit
// code: 0 on a normal end or quit, 1 for a scene or input that cannot be
// used, 2 for a bad command line, 3 when a headless run ended with a
// component switched off by an error. Messages go to standard error.
int runPlayer(const std::vector<std::string>& args, const PlayerHooks& hooks = {});

}  // namespace pb
