#pragma once

#include <string>

#include "parent_area/gate_request.h"
#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace pb {

// A button's target that opens a fixed store link for the platform, the
// Google link on Android and the Apple link on the iPhone (nothing
// elsewhere), once the parental gate has been passed.
class GuiBanner : public Component {
 public:
  std::string ShopURLGoogle;  // opened on Android
  std::string ShopURLApple;   // opened on the iPhone
  ObjectRef ParentCheck;      // the parental gate asked first; without one nothing opens

  void DownloadApp();
  // One step of the gate poll (every 0.1 s): opens the link on a pass.
  void CheckParentDownloadApp();
  // The gate's close control: the link stays closed.
  void CloseParentCheck() { gate_.cancel(); }

 private:
  const std::string* link() const;

  GateRequest gate_;
};

}  // namespace pb
