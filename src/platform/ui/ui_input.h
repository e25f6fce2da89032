#pragma once

#include "platform/core/engine_system.h"
#include "platform/core/fwd.h"
#include "platform/core/object_ref.h"

namespace pb {

class UIButton;

// Delivers fingers to UI buttons: the nearest collider under the finger seen
// through the "GUICam" camera decides. A finger that lands on a button
// presses it; lifting it over the same button clicks it. Made by the first
// button that is enabled.
class UIInput : public EngineSystem {
 public:
  explicit UIInput(Engine& engine) : engine_(engine) {}
  SystemOrder order() const override { return SystemOrder::UIInput; }
  void inputPhase() override;
  void sceneLoaded() override { pressed_.reset(); }

  // The button under a screen point (pixels, top left), or nullptr.
  UIButton* buttonAt(glm::vec2 screen);

 private:
  Engine& engine_;
  ObjectRef pressed_;
  int finger_ = -1;
};

}  // namespace pb
