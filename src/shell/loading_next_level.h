#pragma once

#include "platform/core/component.h"

namespace pb {

// The loader scene's only logic: reads the level carrier's name, frees what
// the previous scene left behind, loads that scene and destroys the carrier;
// with no carrier it goes to the main menu.
class LoadingNextLevel : public Component {
 public:
  void start() override;
};

}  // namespace pb
