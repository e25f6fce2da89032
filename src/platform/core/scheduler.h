#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fwd.h"
#include "platform/core/routine.h"

namespace pb {

// Scheduled calls of components' named operations, on the game clock.
class Scheduler {
 public:
  // interval < 0: once; otherwise repeating every `interval` seconds.
  void add(Component& owner, std::string op, double due, double interval);
  void cancel(const Component& owner, std::string_view op);
  void cancelAll(const Component& owner);
  bool pending(const Component& owner, std::string_view op) const;
  // Runs every call due at `now`, earliest first; a repeating call runs at
  // most once per frame.
  void run(double now);
  size_t size() const { return entries_.size(); }
  // Game time of the earliest pending call (a huge time when none is).
  double nextDue() const;

 private:
  struct Entry {
    Component* owner;
    std::string op;
    double due;
    double interval;
    std::uint64_t seq;
    bool dead = false;
  };
  std::vector<Entry> entries_;
  std::uint64_t seq_ = 0;
};

// The routines of all components, resumed once per frame after the
// scheduled calls.
class RoutineRunner {
 public:
  void start(Component& owner, Routine routine);
  void stopAll(const Component& owner);
  void run(std::uint64_t frame, double now);
  size_t size() const { return routines_.size(); }
  // Game time by which a routine may resume: `now` for one waiting for the
  // next frame or a condition, its wake-up time for one waiting for
  // seconds, a huge time when none runs. A condition that only a system's
  // poll changes (untilPolled) counts only once it holds.
  double nextDue(double now) const;

 private:
  struct Running {
    Component* owner;
    Routine routine;
    bool dead = false;
  };
  std::vector<Running> routines_;
  bool running_ = false;
};

}  // namespace pb
