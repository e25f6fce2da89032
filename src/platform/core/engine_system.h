#pragma once

#include "platform/core/component.h"

namespace pb {

// Where an engine system takes part in a frame. In every phase the systems
// run in this order, whatever order they were first used in; systems of one
// place run in the order of first use.
enum class SystemOrder {
  Gestures,  // the touch list becomes gesture events
  UIInput,   // fingers press and click UI buttons
  Physics,   // physics steps, contacts and triggers
  Other,     // everything else
};

// A part of the engine that takes part in the frame (physics, gestures,
// drawing caches). Systems are services (Engine::service) that derive from it.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual SystemOrder order() const { return SystemOrder::Other; }
  virtual void inputPhase() {}                 // after the frame's input is set
  virtual void physicsPhase(double /*dt*/) {}  // the physics steps of the frame
  virtual void objectRemoved(GameObject&) {}   // just before an object is freed
  virtual void sceneLoaded() {}                // after a new scene is in place
  // Seconds until the system may change something on its own (see
  // Component::nextChangeIn); by default it only answers the frame's input.
  virtual double nextChangeIn() const { return Component::kNoChangeDue; }
};

}  // namespace pb
