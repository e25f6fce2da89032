#include "app/browser_loop.h"

#if defined(__EMSCRIPTEN__)

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <exception>

#include "app/window_clock.h"
#include "app/window_loop.h"

namespace pb {
namespace {

// Rests shorter than this keep the page's frames coming: pausing for less
// than two display refreshes saves nothing.
constexpr double kShortestPause = 2.0 / 60.0;
// A page in the background gets no frames from the browser; one that the
// game thinks is away looks again this often.
constexpr double kAwayWait = 0.2;

class BrowserLoop {
 public:
  BrowserLoop(std::unique_ptr<WindowSession> window, WindowClock& clock,
              std::function<void(const std::string&)> ended)
      : window_(std::move(window)), clock_(clock), ended_(std::move(ended)) {}

  void start() {
    SDL_AddEventWatch(&BrowserLoop::onEvent, this);
    // A web answer comes in the browser's own callbacks: it wakes the loop
    // as input does, and no frame is asked for while it is on its way.
    window_->setWake([this] { wake(); });
    emscripten_set_main_loop_arg(&BrowserLoop::onFrame, this, 0, 0);
  }

 private:
  static void onFrame(void* self) { static_cast<BrowserLoop*>(self)->frame(); }

  // Called as SDL queues an event, from inside the page's event handler.
  static int onEvent(void* self, SDL_Event*) {
    static_cast<BrowserLoop*>(self)->wake();
    return 0;
  }
  static void onTimer(void* self) {
    auto* loop = static_cast<BrowserLoop*>(self);
    loop->timer_ = 0;
    loop->wake();
  }

  void wake() {
    input_ = true;
    if (!paused_) return;
    paused_ = false;
    if (timer_) emscripten_clear_timeout(timer_);
    timer_ = 0;
    emscripten_resume_main_loop();
  }

  void pauseFor(double seconds) {
    paused_ = true;
    emscripten_pause_main_loop();
    timer_ = emscripten_set_timeout(&BrowserLoop::onTimer, seconds * 1000.0, this);
  }

  void frame() {
    try {
      frameSteps();
    } catch (const std::exception& e) {
      end(e.what());
    }
  }

  void frameSteps() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      window_->handle(e);
      input_ = true;
    }
    if (window_->running() && (window_->away() || clock_.now() >= window_->due(input_))) {
      // A wake while the frame runs (a request that failed at once) asks
      // for the next one.
      input_ = false;
      window_->step(clock_.now());
    }
    if (!window_->running()) {
      end("");
      return;
    }
    double wait = window_->away() ? kAwayWait : window_->due(input_) - clock_.now();
    if (wait >= kShortestPause) pauseFor(wait);
  }

  void end(const std::string& why) {
    window_->setWake({});
    emscripten_cancel_main_loop();
    SDL_DelEventWatch(&BrowserLoop::onEvent, this);
    if (timer_) emscripten_clear_timeout(timer_);
    timer_ = 0;
    window_.reset();
    if (ended_) ended_(why);
  }

  std::unique_ptr<WindowSession> window_;
  WindowClock& clock_;
  std::function<void(const std::string&)> ended_;
  bool paused_ = false;
  bool input_ = false;  // an event came since the last frame ran
  long timer_ = 0;
};

}  // namespace

void runBrowserLoop(std::unique_ptr<WindowSession> window, WindowClock& clock,
                    std::function<void(const std::string&)> ended) {
  // The page's loop, like the page, stays for good.
  auto* loop = new BrowserLoop(std::move(window), clock, std::move(ended));
  loop->start();
}

}  // namespace pb

#endif
