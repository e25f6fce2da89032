#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "platform/core/fwd.h"

namespace pb {

class Camera;

// The camera that draws an object, for taps aimed at it: the UI camera for
// an interface object (a UI widget or button on it or below it), otherwise
// the main camera; an object with neither on it (a bare collider) goes to
// whichever of the two sees it. Without a UI camera, the main camera; empty
// when there is no camera at all.
Camera* cameraShowing(Engine& engine, GameObject& object);

// The screen point (pixels, origin top left) at which the camera that draws
// the object sees the centre of its collider, for scripted taps on an
// object. Empty, with `why` set, when there is no such camera or no collider.
std::optional<glm::vec2> screenPointOfObject(Engine& engine, GameObject& object, std::string& why);

}  // namespace pb
