#pragma once

#include <functional>
#include <memory>
#include <string>

namespace pb {

class WindowSession;
class WindowClock;

// A page's loop over a window's frame steps, for the browser build: the
// browser calls each step (emscripten_set_main_loop_arg, at most once per
// display refresh) and the program's main has long returned, so the session
// lives on the heap. While the game rests the page asks for no frame at all:
// the loop is paused until the next due change, and any input (a touch, a
// key, a resize) resumes it at once. `ended` is called once, after the last
// step: with "" when the game quit, or with what stopped it (a scene that
// cannot be played).
void runBrowserLoop(std::unique_ptr<WindowSession> window, WindowClock& clock,
                    std::function<void(const std::string& why)> ended);

}  // namespace pb
