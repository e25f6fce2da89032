#pragma once

#include "platform/core/component.h"

namespace pb {

// Ends the application in the first frame the back key is held.
class QuitScriptAndroid : public Component {
 public:
  void update() override;
  double nextChangeIn() const override { return kNoChangeDue; }  // answers only the back key
};

}  // namespace pb
