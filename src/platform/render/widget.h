#pragma once

#include "platform/core/component.h"

namespace pb {

class Camera;
class Canvas;

// A UI element, drawn only by the camera tagged "GUICam", after the world
// cameras. The UI toolkit's widgets derive from it.
class Widget : public Component {
 public:
  int depth = 0;  // among widgets, higher is drawn later (on top)

  // Adds the widget's draw commands; `gui` converts its world units to pixels.
  virtual void draw(Canvas& canvas, const Camera& gui) = 0;

  // On the engine's list of what draws while it runs.
  void onEnable() final;
  void onDisable() final;
};

}  // namespace pb
