#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/render/widget.h"

namespace pb {

// A line of UI text with colour mark-up ("[ff0000]red[-]", "[c]...[/c]").
// Latin text uses the game's rounded font, other scripts the CJK font.
class UILabel : public Widget {
 public:
  std::string text;
  float fontSize = 40.0f;            // UI units (the UI camera shows 768 of them top to bottom)
  glm::vec4 color{1.0f};             // tint, RGBA 0..1
  std::string alignment = "center";  // "left", "center" or "right" of the object's position
  bool shadow = true;                // a soft dark copy underneath, for reading on pictures

  void draw(Canvas& canvas, const Camera& gui) override;
};

}  // namespace pb
