#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/component.h"

namespace pb {

class Canvas;

// A line of diagnostic text at a fixed place on the screen, drawn over
// everything, with no mark-up (a frame-rate readout, for instance).
class PlainText : public Component {
 public:
  std::string text;
  float fontSize = 24.0f;                   // pixels
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // RGBA 0..1
  glm::vec2 screenPosition{0.01f, 0.01f};   // top-left corner, share of the screen from top left

  void draw(Canvas& canvas) const;

  // On the engine's list of what draws while it runs.
  void onEnable() final;
  void onDisable() final;
};

}  // namespace pb
