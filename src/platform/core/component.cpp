/*
 * Tracks whether a component is running and passes its delayed calls and routines to the engine's
 * scheduler and routine runner. Operations are found by name in the ClassInfo, both when called
 * directly and when scheduled. Nearly everything here reaches the engine through object_, so the
 * component must belong to an object first.
 */
#include "platform/core/component.h"

#include <stdexcept>

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"

namespace pb {

Component::~Component() = default;

Engine& Component::engine() const { return object_->engine(); }

std::string_view Component::kind() const { return info_ ? std::string_view(info_->kind) : "?"; }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  refreshRunning();
}

// Calls onEnable() or onDisable() only when the combined state changes: an enabled component on an
// inactive object stays stopped. running_ is set before the callback, so a nested call sees the
// new state and does not repeat it.
void Component::refreshRunning() {
  bool want = !removed_ && enabled_ && object_ && object_->activeInHierarchy();
  if (want == running_) return;
  running_ = want;
  if (want)
    engine().guard(*this, "enable", [this] { onEnable(); });
  else
    engine().guard(*this, "disable", [this] { onDisable(); });
}

void Component::callOperation(std::string_view op) {
  auto it = info_->operations.find(op);
  if (it == info_->operations.end())
    throw std::invalid_argument(std::string(kind()) + " has no operation named '" +
                                std::string(op) + "'");
  it->second(*this);
}

namespace {
void checkOperation(const Component& c, std::string_view op) {
  if (!c.classInfo().hasOperation(op))
    throw std::invalid_argument(std::string(c.kind()) + " has no operation named '" +
                                std::string(op) + "'");
}
}  // namespace

// An unknown name throws here, at the caller, rather than when the time comes. The scheduler gets
// an absolute time: at clock time 10, a delay of 0.5 is due at 10.5.
void Component::schedule(std::string_view op, double delay) {
  checkOperation(*this, op);
  engine().scheduler().add(*this, std::string(op), engine().clock().time + delay, -1.0);
}

void Component::scheduleRepeating(std::string_view op, double firstDelay, double interval) {
  checkOperation(*this, op);
  engine().scheduler().add(*this, std::string(op), engine().clock().time + firstDelay, interval);
}

void Component::cancelScheduled(std::string_view op) { engine().scheduler().cancel(*this, op); }

bool Component::isScheduled(std::string_view op) const {
  return engine().scheduler().pending(*this, op);
}

void Component::startRoutine(Routine routine) {
  engine().routines().start(*this, std::move(routine));
}

void Component::stopAllRoutines() { engine().routines().stopAll(*this); }

}  // namespace pb
