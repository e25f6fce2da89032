/*
 * Tests the limit on each update and writes the fixed restto, so overshoot is dropped: with the
 * defaults, -705 becomes 700, not 695.
 */
#include "menu/rest_scroll_layer.h"

#include "platform/core/class_registry.h"

namespace pb {

PB_COMPONENT(RestScrollLayer) {
  c.field("restx", &RestScrollLayer::restx);
  c.field("restto", &RestScrollLayer::restto);
}

void RestScrollLayer::update() {
  GameObject& o = gameObject();
  glm::vec3 p = o.localPosition();
  if (p.x <= static_cast<float>(restx)) o.setLocalPosition({static_cast<float>(restto), p.y, p.z});
}

}  // namespace pb
