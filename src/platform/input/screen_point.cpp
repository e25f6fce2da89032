/*
 * Projects the centre of an object's collider through the main camera, reporting the first missing
 * piece in `why`.
 */
#include "platform/input/screen_point.h"

#include "platform/core/engine.h"
#include "platform/input/camera.h"
#include "platform/physics/collider.h"

namespace pb {

std::optional<glm::vec2> screenPointOfObject(Engine& engine, GameObject& object, std::string& why) {
  Camera* camera = Camera::main(engine);
  if (!camera) {
    why = "the scene has no main camera (a Camera on an object tagged MainCamera)";
    return std::nullopt;
  }
  // The object's own collider takes precedence; its children are searched only when it has none.
  Collider* collider = object.get<Collider>();
  if (!collider) collider = object.getInChildren<Collider>();
  if (!collider) {
    why = "'" + object.path() + "' has no collider";
    return std::nullopt;
  }
  return camera->worldToScreenPoint(collider->worldCenter());
}

}  // namespace pb
