#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace pb {

// Converts GUI measures designed for a 1024 x 768 screen to the real screen.
class GUIMenuSize : public Component {
 public:
  float ButtonWith = 300.0f;  // reference-screen pixels
  float ButtonHight = 70.0f;  // reference-screen pixels
  float ButtonDist = 20.0f;   // gap between buttons, reference-screen pixels

  static constexpr glm::vec2 DefaultDisplaySize{1024.0f, 768.0f};

  // 768 / screen height: above 1 on screens lower than 768 pixels.
  float GetResizeFaktor() const;
  // Button width and height in real screen pixels.
  glm::vec2 GetButtonSize() const;
  // Gap between buttons in real screen pixels.
  float GetButtonDist() const;
};

}  // namespace pb
