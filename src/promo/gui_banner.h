#pragma once

#include <string>

#include "platform/core/component.h"

namespace pb {

// A button's target that opens a fixed store link for the platform: the
// Google link on Android, the Apple link on the iPhone, nothing elsewhere.
class GuiBanner : public Component {
 public:
  std::string ShopURLGoogle;  // opened on Android
  std::string ShopURLApple;   // opened on the iPhone

  void DownloadApp();
};

}  // namespace pb
