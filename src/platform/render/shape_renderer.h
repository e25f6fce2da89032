#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/component.h"

namespace pb {

// Draws its object as a flat shape centred on it, for skies, hills, water
// and title strips: a rectangle (optionally with rounded corners) or an
// ellipse, in one colour or a vertical gradient from `color` at the top to
// `bottomColor` at the bottom. Sorted with the sprites by depth.
class ShapeRenderer : public Component {
 public:
  std::string shape = "rectangle";  // "rectangle" or "ellipse"
  glm::vec2 size{100.0f, 100.0f};   // world units, before the object's scale
  glm::vec4 color{1.0f};            // RGBA 0..1 (the top, for a gradient)
  glm::vec4 bottomColor{-1.0f};     // RGBA 0..1; below 0: the same as color
  float cornerRadius = 0.0f;        // world units, rectangles only
  int order = 0;                    // among things at the same depth, higher is drawn later

  // On the engine's list of what draws while it runs.
  void onEnable() final;
  void onDisable() final;
};

}  // namespace pb
