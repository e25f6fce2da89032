/*
 * Scales reference-screen measures to the current screen, reading its size at each call, so
 * results follow a size change.
 */
#include "shell/gui_menu_size.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"

namespace pb {

PB_COMPONENT(GUIMenuSize) {
  c.field("ButtonWith", &GUIMenuSize::ButtonWith)
      .field("ButtonHight", &GUIMenuSize::ButtonHight)
      .field("ButtonDist", &GUIMenuSize::ButtonDist);
}

float GUIMenuSize::GetResizeFaktor() const {
  return DefaultDisplaySize.y / float(engine().input().screenHeight);
}

glm::vec2 GUIMenuSize::GetButtonSize() const {
  float w = float(engine().input().screenWidth), h = float(engine().input().screenHeight);
  // Each axis scales by itself: on a 2048 x 768 screen the default 300 x 70 button becomes 600 x
  // 70.
  return {ButtonWith / (DefaultDisplaySize.x / w), ButtonHight / (DefaultDisplaySize.y / h)};
}

float GUIMenuSize::GetButtonDist() const {
  return ButtonDist / (DefaultDisplaySize.y / float(engine().input().screenHeight));
}

}  // namespace pb
