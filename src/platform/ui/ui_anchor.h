#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace pb {

// Keeps a UI object at a place on the screen whatever its shape: `side` picks
// the point of the "GUICam" view ((0, 0) the centre, (-1, 1) the top left,
// (1, -1) the bottom right) and `offset` moves away from it in UI units. A
// dialog anchored at the centre and sized for 4:3 fits every screen up to 2:1.
class UIAnchor : public Component {
 public:
  glm::vec2 side{0.0f, 0.0f};
  glm::vec2 offset{0.0f, 0.0f};  // UI units

  void place();
  void start() override { place(); }
  void update() override { place(); }
  double nextChangeIn() const override { return kNoChangeDue; }  // answers only the screen size
};

}  // namespace pb
