/*
 * Calls components' named operations when they fall due and resumes routines whose wait is over. A
 * called operation or resumed routine may add or cancel work, so cancelled entries are only marked
 * dead while a run is going and erased when it ends. Both nextDue methods give the earliest time
 * at which something may have to run, or kNoChangeDue when nothing waits.
 */
#include "platform/scheduler.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/engine.h"

namespace pb {
namespace {
constexpr double kTimeSlack = 1e-9;  // game-clock sums of frame times are not exact
}

void Scheduler::add(Component& owner, std::string op, double due, double interval) {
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
    if (!e.dead) soonest = std::min(soonest, e.due - kTimeSlack);
  return soonest;
}

void Scheduler::run(double now) {
  std::vector<std::pair<double, std::uint64_t>> due;
  // A snapshot: entries added by the calls below wait for the next run.
  for (auto& e : entries_)
    if (!e.dead && e.due <= now + kTimeSlack) due.emplace_back(e.due, e.seq);
  // Equal due times fall back to seq, the order of adding.
  std::sort(due.begin(), due.end());
  for (auto& [time, seq] : due) {
    // Look the entry up again: an earlier call may have added entries
    // (moving the vector) or cancelled this one.
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [s = seq](const Entry& e) { return e.seq == s; });
    if (it == entries_.end() || it->dead) continue;
    Component* owner = it->owner;
    // Copied because the call may add entries and so move the one `it` points to.
    std::string op = it->op;
    // A negative interval means a single call. Marking it dead first lets the operation schedule
    // itself again without being seen as still pending.
    if (it->interval < 0.0) {
      it->dead = true;
    } else {
      // Counts from the old due time, so late frames do not shift the rhythm: due 1.0 with
      // interval 0.5, run at 1.2, is next due at 1.5. The minimum makes a zero interval still
      // advance.
      it->due += std::max(it->interval, 1e-6);
    }
    owner->callOperation(op);
  }
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

void RoutineRunner::start(Component& owner, Routine routine) {
  if (routine.done()) return;
  routine.handle().promise().owner = &owner;
  // Runs at once up to the first wait; a routine that finishes there is not stored.
  routine.handle().resume();
  if (!routine.done()) routines_.push_back({&owner, std::move(routine)});
}

void RoutineRunner::stopAll(const Component& owner) {
  for (auto& r : routines_)
    if (r.owner == &owner) r.dead = true;
  // run goes by index, so erasing during it would shift entries; its own sweep removes them.
  if (!running_) std::erase_if(routines_, [](const Running& r) { return r.dead; });
}

double RoutineRunner::nextDue(double now) const {
  double soonest = Component::kNoChangeDue;
  for (auto& r : routines_) {
    if (r.dead) continue;
    const auto& wait = r.routine.handle().promise().wait;
    // Frame and condition waits have no known time, so they must be looked at right away.
    if (wait.kind != Routine::Wait::UntilTime) return now;
    soonest = std::min(soonest, wait.time - kTimeSlack);
  }
  return soonest;
}

void RoutineRunner::run(std::uint64_t frame, double now) {
  running_ = true;
  // Routines started during this loop land beyond n and get their first look in the next run.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (routines_[i].dead) continue;
    auto h = routines_[i].routine.handle();
    auto& wait = h.promise().wait;
    // A wait set with afterFrame 10 can end in frame 11 at the earliest.
    bool ready = frame > wait.afterFrame;
    if (ready && wait.kind == Routine::Wait::UntilTime) ready = now + kTimeSlack >= wait.time;
    if (ready && wait.kind == Routine::Wait::UntilTrue) ready = wait.test && wait.test();
    if (!ready) continue;
    h.resume();
    if (h.done()) routines_[i].dead = true;
  }
  running_ = false;
  std::erase_if(routines_, [](const Running& r) { return r.dead; });
}

}  // namespace pb
