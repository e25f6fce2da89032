/*
 * Runs components' delayed work on game time: Scheduler calls operations by name, RoutineRunner
 * resumes coroutines. Both go through the engine's guard with the owning component. The code they
 * run may cancel, stop or add entries, so entries are marked dead first and swept out when a run
 * ends. Each nextDue() tells how soon a run could have something to do.
 */
#include "platform/core/scheduler.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace pb {
namespace {
// Resumes a routine; an exception thrown inside it switches its owner off.
void resume(Component& owner, Routine::Handle h) {
  owner.engine().guard(owner, "a routine", [&] {
    h.resume();
    // Taking the error out of the promise means it is raised only once, and rethrowing it inside
    // the guard ties it to the owner.
    if (auto error = std::exchange(h.promise().error, nullptr)) std::rethrow_exception(error);
  });
}
// A wait's test asked between frames; one that throws is left to the frame,
// which switches its owner off.
bool holdsNow(const std::function<bool()>& test) {
  try {
    return test();
  } catch (...) {
    return true;
  }
}
}  // namespace

void Scheduler::add(Component& owner, std::string op, double due, double interval) {
  // The sequence number identifies the entry even after the vector moves, and orders calls that
  // share a due time.
  entries_.push_back({&owner, std::move(op), due, interval, seq_++});
}

void Scheduler::cancel(const Component& owner, std::string_view op) {
  for (auto& e : entries_)
    if (e.owner == &owner && e.op == op) e.dead = true;
}

void Scheduler::cancelAll(const Component& owner) {
  for (auto& e : entries_)
    if (e.owner == &owner) e.dead = true;
}

bool Scheduler::pending(const Component& owner, std::string_view op) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return !e.dead && e.owner == &owner && e.op == op; });
}

double Scheduler::nextDue() const {
  double soonest = Component::kNoChangeDue;
  for (auto& e : entries_)
    if (!e.dead) soonest = std::min(soonest, e.due - kTimeTolerance);
  return soonest;
}

// The due calls are listed up front, so one added meanwhile waits for the next run. Pairs sort by
// time, then by order of adding: (0.5, seq 3), (0.5, seq 1), (0.2, seq 4) run as 4, 1, 3.
void Scheduler::run(double now) {
  std::vector<std::pair<double, std::uint64_t>> due;
  for (auto& e : entries_)
    if (!e.dead && timeReached(now, e.due)) due.emplace_back(e.due, e.seq);
  std::sort(due.begin(), due.end());
  for (auto& [time, seq] : due) {
    // Look the entry up again: an earlier call may have added entries
    // (moving the vector) or cancelled this one.
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [s = seq](const Entry& e) { return e.seq == s; });
    if (it == entries_.end() || it->dead) continue;
    // Copied out because the call may add entries, which would leave `it` dangling.
    Component* owner = it->owner;
    std::string op = it->op;
    // Settled before the call, so an operation that schedules itself again is not undone, and
    // pending() no longer counts a one-time call that is running.
    if (it->interval < 0.0) {
      it->dead = true;
    } else {
      // Counted from the old due time, not from now, so repeats do not drift. Due at 1.0 with
      // interval 0.5 and run at 2.2, the next is due at 1.5 and runs in the following run. The
      // minimum keeps an interval of 0 moving forward.
      it->due += std::max(it->interval, 1e-6);
    }
    owner->engine().guard(*owner, "the scheduled call " + op, [&] { owner->callOperation(op); });
  }
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

// The routine runs at once up to its first wait, so its owner must be set before that; one that
// finishes there is never stored.
void RoutineRunner::start(Component& owner, Routine routine) {
  if (routine.done()) return;
  routine.handle().promise().owner = &owner;
  resume(owner, routine.handle());
  if (!routine.done()) routines_.push_back({&owner, std::move(routine)});
}

void RoutineRunner::stopAll(const Component& owner) {
  for (auto& r : routines_)
    if (r.owner == &owner) r.dead = true;
  // During run() the entries must stay put: erasing would shift the indexes and could destroy the
  // coroutine that is executing.
  if (!running_) std::erase_if(routines_, [](const Running& r) { return r.dead; });
}

double RoutineRunner::nextDue(double now) const {
  double soonest = Component::kNoChangeDue;
  for (auto& r : routines_) {
    if (r.dead) continue;
    const auto& wait = r.routine.handle().promise().wait;
    if (wait.kind == Routine::Wait::UntilTrue && wait.polled) {
      // Nothing but a system's poll changes the answer, and the system asks
      // for its frames itself; a test that already holds wants the next one.
      if (!wait.test || holdsNow(wait.test)) return now;
      continue;
    }
    if (wait.kind != Routine::Wait::UntilTime) return now;
    soonest = std::min(soonest, wait.time - kTimeTolerance);
  }
  return soonest;
}

void RoutineRunner::run(std::uint64_t frame, double now) {
  running_ = true;
  // Routines started during this loop already took their first step in start(), so they are left
  // for the next run. Indexes are used because such a start may move the vector.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (routines_[i].dead) continue;
    auto h = routines_[i].routine.handle();
    auto& wait = h.promise().wait;
    // With afterFrame 7 the earliest resume is in frame 8.
    bool ready = frame > wait.afterFrame;
    if (ready && wait.kind == Routine::Wait::UntilTime) ready = timeReached(now, wait.time);
    if (ready && wait.kind == Routine::Wait::UntilTrue) {
      Component& owner = *routines_[i].owner;
      bool holds = false;
      owner.engine().guard(owner, "a routine", [&] { holds = wait.test && wait.test(); });
      // The test itself may have stopped its owner's routines, so the mark is checked again before
      // resuming.
      ready = holds && !routines_[i].dead;
    }
    if (!ready) continue;
    resume(*routines_[i].owner, h);
    if (h.done()) routines_[i].dead = true;
  }
  running_ = false;
  std::erase_if(routines_, [](const Running& r) { return r.dead; });
}

}  // namespace pb
