/*
 * Leaves a level by two paths: the back key, polled each update, loads the menu scene itself,
 * while BackToMainMenu loads the loader scene and ignores repeated calls.
 */
#include "shell/gui_back_button.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "shell/level_handoff.h"

namespace pb {

PB_COMPONENT(GUIBackButton) { c.op("BackToMainMenu", &GUIBackButton::BackToMainMenu); }

void GUIBackButton::BackToMainMenu() {
  if (LevelOnLoad) return;
  LevelOnLoad = true;
  engine().loadScene(kLoaderScene);
}

void GUIBackButton::update() {
  if (engine().input().backKeyDown) engine().loadScene("MainMenu");
}

}  // namespace pb
