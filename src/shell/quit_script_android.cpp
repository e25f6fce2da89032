/*
 * Polls the engine's back-key flag on every update and quits the application when it is set.
 */
#include "shell/quit_script_android.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"

namespace pb {

PB_COMPONENT(QuitScriptAndroid) {}

void QuitScriptAndroid::update() {
  if (engine().input().backKeyDown) engine().app().quit();
}

}  // namespace pb
