#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>

namespace pb {

class Engine;
class GameObject;

// The screen point (pixels, origin top left) at which the main camera sees
// the centre of the object's collider, for scripted taps on an object.
// Empty, with `why` set, when there is no main camera or no collider.
std::optional<glm::vec2> screenPointOfObject(Engine& engine, GameObject& object, std::string& why);

}  // namespace pb
