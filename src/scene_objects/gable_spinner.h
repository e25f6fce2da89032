#pragma once

#include <glm/glm.hpp>

#include "platform/core/object_ref.h"
#include "scene_objects/tap_figure.h"

namespace pb {

// A figure on a gable (a weather-vane rooster, an owl): every tap on it starts
// its sound again, and it spins about its own vertical axis at 4 radians a
// second for as long as that sound plays. It stops wherever it is.
class GableSpinner : public TapFigure {
 public:
  // The scene must give it a sound source.
  void checkScene() const;
  void update() override;

 private:
  void tapped(GameObject& figure) override;
};

}  // namespace pb
