#include "shell/quit_script_android.h"

#include "platform/class_registry.h"
#include "platform/engine.h"

namespace pb {

PB_COMPONENT(QuitScriptAndroid) {}

void QuitScriptAndroid::update() {
  if (engine().input().backKeyDown) engine().app().quit();
}

}  // namespace pb
