#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/ui/ui_callback.h"

namespace pb {

// A UI button: a collider on its object (seen by the "GUICam" camera) makes
// it clickable; a finger that goes down and comes up on it clicks it, and
// the click runs its callbacks in order.
class UIButton : public Component {
 public:
  std::vector<UICallback> onClick;
  bool isEnabled = true;  // a switched-off button ignores fingers

  // Runs the callbacks, as a finger's click does. A callback whose target
  // is gone or has no such operation is logged and skipped.
  void click();
  bool pressed() const { return pressed_; }

  void onEnable() override;

 private:
  friend class UIInput;
  bool pressed_ = false;
};

}  // namespace pb
