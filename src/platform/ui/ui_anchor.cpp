/*
 * Sets the object's x and y from the UI camera's position and view size, and leaves its z alone.
 */
#include "platform/ui/ui_anchor.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/camera.h"

namespace pb {

PB_COMPONENT(UIAnchor) { c.field("side", &UIAnchor::side).field("offset", &UIAnchor::offset); }

void UIAnchor::place() {
  Camera* gui = Camera::withTag(engine(), kGuiCameraTag);
  if (!gui) return;
  glm::vec3 cam = gui->gameObject().position();
  // Half extents (512, 384), side (-1, 1) and offset (10, -10) give (-502, 374) from the camera.
  glm::vec2 p = glm::vec2(cam) + side * gui->halfExtents() + offset;
  glm::vec3 now = gameObject().position();
  gameObject().setPosition({p.x, p.y, now.z});
}

}  // namespace pb
