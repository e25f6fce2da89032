#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/fwd.h"
#include "platform/services/coroutine.h"

namespace pb {

// A resumable routine: a C++20 coroutine owned by the component that started
// it (Component::startRoutine). Inside it:
//   co_await nextFrame();          resume in the next frame
//   co_await seconds(0.5);         resume in the first frame at least 0.5 s later
//   co_await until([&]{ ... });    resume in the first later frame the test holds
//   co_await untilPolled([&]{ ... });  the same, for a test that only an engine
//                                  system's poll turns true (a web answer, a
//                                  decoded picture): that system asks for the
//                                  frames it needs, so the wait asks for none
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // What a suspended routine waits for.
  struct Wait {
    enum Kind { NextFrame, UntilTime, UntilTrue } kind = NextFrame;
    std::uint64_t afterFrame = 0;  // never resumes in the frame it suspended in
    double time = 0.0;
    std::function<bool()> test;
    bool polled = false;  // UntilTrue: the test changes only in a system's poll
  };

  struct promise_type {
    Component* owner = nullptr;
    Wait wait;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Kept for the runner, which switches the owner off (see engine.h).
    void unhandled_exception() { error = std::current_exception(); }
    std::exception_ptr error;
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { destroy(); }

  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

 private:
  void destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
// Reads the owner's frame and clock; defined in routine.cpp to keep this
// header free of the engine.
std::uint64_t routineFrame(const Component& owner);
double routineClock(const Component& owner);

struct WaitAwaiter {
  Routine::Wait wait;
  double seconds = -1.0;  // >= 0: relative wait turned into a time at suspension
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = std::move(wait);
    p.wait.afterFrame = routineFrame(*p.owner);
    if (seconds >= 0.0) p.wait.time = routineClock(*p.owner) + seconds;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter nextFrame() {
  Routine::Wait w;
  w.kind = Routine::Wait::NextFrame;
  return {std::move(w), -1.0};
}
inline detail::WaitAwaiter seconds(double s) {
  Routine::Wait w;
  w.kind = Routine::Wait::UntilTime;
  return {std::move(w), s < 0.0 ? 0.0 : s};
}
inline detail::WaitAwaiter until(std::function<bool()> test) {
  Routine::Wait w;
  w.kind = Routine::Wait::UntilTrue;
  w.test = std::move(test);
  return {std::move(w), -1.0};
}
inline detail::WaitAwaiter untilPolled(std::function<bool()> test) {
  Routine::Wait w;
  w.kind = Routine::Wait::UntilTrue;
  w.test = std::move(test);
  w.polled = true;
  return {std::move(w), -1.0};
}

}  // namespace pb
