#pragma once

#include <SDL.h>

#include <chrono>
#include <functional>
#include <glm/glm.hpp>
#include <memory>

#include "app/app_lifecycle.h"
#include "app/frame_pacer.h"
#include "app/window_clock.h"
#include "app/window_input.h"

namespace pb {

class Engine;
class FrameStep;
class InputRecorder;
class Renderer;
struct PlayerOptions;

// The game in a window, one frame step at a time. Everything the window's
// frames need between two steps lives here rather than on a loop's stack, so
// whoever owns the loop drives it in its own way: the desktop sleeps until an
// event or the next due frame (runWindowLoop), a browser's main loop calls
// in whenever it likes. Between steps the caller hands over every window
// event (handle); a step at a time before due() only runs a frame early.
class WindowSession {
 public:
  // `started`: when the player started, for the start-up time the window
  // reports with its first shown frame.
  WindowSession(Engine& engine, FrameStep& step, const PlayerOptions& opt,
                std::chrono::steady_clock::time_point started);
  // Closes the window and the sound device, and ends SDL's video.
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // Starts SDL's video and opens the window with its renderer, at the
  // clock's time `now`; false, with a message, when it cannot.
  bool open(double now);
  // One window event: fingers, the back key, the window's size and state,
  // the app's life.
  void handle(const SDL_Event& e);
  // False once the window was closed, the game quit or the last frame ran.
  bool running() const { return running_; }
  // Minimised: no frame runs and events are not read in bursts.
  bool minimised() const { return minimised_; }
  // Minimised or in the background: no frame runs.
  bool away() const;
  // When the next frame is due on the clock; `input`: input came since the
  // last frame. When the game rests this is its next due change, so the
  // caller need ask for nothing until then.
  double due(bool input) const;
  // One frame at the clock's time `now`: runs the game's frame (not while in
  // the background), draws it if it would look different, and presents it.
  void step(double now);
  // The exit code of the run so far: 0, or 1 when a screenshot failed.
  int result() const { return ok_ ? 0 : 1; }
  // The number of the frame that runs next.
  long nextFrame() const;
  // A loop that can be woken from outside a frame (the page's) hands the
  // web client its wake: web requests then ask for no frame while they run.
  void setWake(std::function<void()> wake);

 private:
  void close();
  void setIcon();
  void draw();
  void startLater();

  Engine& engine_;
  FrameStep& step_;
  const PlayerOptions& opt_;
  std::chrono::steady_clock::time_point started_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool sdlStarted_ = false;
  std::unique_ptr<Renderer> drawer_;
  AppLifecycle life_;
  WindowInput input_;
  BackKey backKey_;
  std::unique_ptr<InputRecorder> recorder_;
  glm::ivec2 recordedSize_{0};
  FramePacer pacer_;
  bool fullscreen_ = false;
  bool mustDraw_ = true;  // the next picture is drawn whatever the game says
  bool ok_ = true;
  bool running_ = true;
  bool minimised_ = false;
  bool presented_ = false;
  bool startedLater_ = false;
};

// The desktop's loop over a window's frame steps: waits for input, or until
// the next frame is due (at the frame rate while anything moves, at the next
// due change when the game rests, never sooner than a frame's time after the
// last frame); in the background it only waits. `beforeEvents` (may be
// empty) is called with the next frame's number before each wait.
void runWindowLoop(WindowSession& window, WindowClock& clock,
                   const std::function<void(long)>& beforeEvents);

// The machine's steady clock, waiting in SDL's event queue.
class SteadyWindowClock : public WindowClock {
 public:
  double now() override;
  bool waitEvent(SDL_Event& e, double until) override;
};

}  // namespace pb
