#pragma once

#include <string_view>

#include "platform/core/fwd.h"
#include "platform/core/game_object.h"

namespace pb {

// Base of every component. The engine calls these moments, in the frame order
// documented in engine.h:
//   onEnable     the component becomes enabled and its object active in the
//                scene (after loading, copying, activation or setEnabled(true))
//   start        once, in its first frame as an enabled component, before its
//                first update
//   update       every frame while enabled
//   onTouchingBody  once per physics step for every body it touches
//   onTriggerEntered  once when an overlap with a trigger volume begins
//   onDisable    the component stops running: disabled, object deactivated,
//                destroyed, or its scene unloaded
// Public fields are the settings a scene file sets by name; see
// class_registry.h for how a component declares them.
class Component {
 public:
  virtual ~Component();
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *object_; }
  Engine& engine() const;
  const ClassInfo& classInfo() const { return *info_; }
  std::string_view kind() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isRunning() const { return running_; }
  bool started() const { return started_; }

  // Calls one of the class's named operations (see class_registry.h). An
  // unknown name throws std::invalid_argument naming class and operation.
  void callOperation(std::string_view op);
  // Scheduled calls of named operations on the game clock, in seconds.
  void schedule(std::string_view op, double delay);
  void scheduleRepeating(std::string_view op, double firstDelay, double interval);
  // Cancels every pending or repeating call of `op` on this component.
  void cancelScheduled(std::string_view op);
  bool isScheduled(std::string_view op) const;
  // Runs a routine until its first suspension, then once per frame until it
  // ends. It ends with the component, or when the object is deactivated.
  void startRoutine(Routine routine);
  void stopAllRoutines();

  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  // Components that override update() run it every frame; this default one
  // only notes that the component has no per-frame step.
  virtual void update() { noUpdate_ = true; }
  virtual void onTouchingBody(GameObject& /*other*/) {}
  virtual void onTriggerEntered(GameObject& /*other*/) {}

  // Seconds of game time until the per-frame step may next change something
  // on its own: 0 for the next frame (what a per-frame step asks unless it
  // says otherwise), a later time when it only waits, or kNoChangeDue when it
  // only answers touches, keys or other components. A window at rest sleeps
  // until the soonest change any part of the game expects; headless runs
  // run every frame regardless.
  static constexpr double kNoChangeDue = 1e300;
  virtual double nextChangeIn() const { return 0.0; }
  // False once the plain update() ran: the component has no per-frame step.
  bool hasUpdate() const { return !noUpdate_; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class SceneBuilder;
  void refreshRunning();

  GameObject* object_ = nullptr;
  const ClassInfo* info_ = nullptr;
  bool enabled_ = true;
  bool running_ = false;
  bool started_ = false;
  bool removed_ = false;
  bool noUpdate_ = false;
  bool failed_ = false;  // switched off by an error in one of its moments
};

}  // namespace pb
