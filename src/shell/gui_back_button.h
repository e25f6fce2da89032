#pragma once

#include "platform/core/component.h"

namespace pb {

// The way back from a level: the back key loads the main menu directly in
// every frame it is held; BackToMainMenu (bound to a button) goes through the
// loader scene, once.
class GUIBackButton : public Component {
 public:
  void update() override;
  double nextChangeIn() const override { return kNoChangeDue; }  // answers only the back key
  void BackToMainMenu();

 private:
  bool LevelOnLoad = false;  // a return through the loader scene has begun
};

}  // namespace pb
