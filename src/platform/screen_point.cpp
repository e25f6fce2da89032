#include "platform/screen_point.h"

namespace pb {

// Replaced once cameras and colliders exist.
std::optional<glm::vec2> screenPointOfObject(Engine&, GameObject&, std::string& why) {
  why = "scripted taps on objects need cameras";
  return std::nullopt;
}

}  // namespace pb
