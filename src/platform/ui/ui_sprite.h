#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/render/widget.h"

namespace pb {

// A UI picture (emoji or PNG), or with no picture a rounded panel of colour.
// The fill amount shows only a part of it from the left edge, for bars that
// fill up.
class UISprite : public Widget {
 public:
  std::string picture;             // empty: a plain panel
  glm::vec2 size{100.0f, 100.0f};  // UI units
  glm::vec4 color{1.0f};           // RGBA 0..1 (top colour of a panel)
  glm::vec4 bottomColor{-1.0f};    // panels only; below 0: the same as color
  float cornerRadius = 0.0f;       // panels only, UI units
  float fillAmount = 1.0f;         // 0..1, clamped when drawn and when set

  void setFillAmount(float amount);
  float shownFill() const;  // the fill amount clamped to 0..1

  void draw(Canvas& canvas, const Camera& gui) override;
};

}  // namespace pb
