/*
 * Works out where a tap must land to hit an object. The components on the object and its
 * descendants decide which camera draws it, and that camera projects the centre of the object's
 * collider to the screen. The collider also settles the camera when nothing drawable is found.
 */
#include "platform/ui/screen_point.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/camera.h"
#include "platform/physics/collider.h"
#include "platform/render/shape_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/widget.h"
#include "platform/ui/ui_button.h"

namespace pb {

namespace {

enum class Drawn { Nothing, World, Interface };

// One widget or button at any depth makes the whole object an interface object and ends the
// search; a world renderer is only remembered, since an interface part may still follow.
Drawn drawnAs(GameObject& o) {
  Drawn found = Drawn::Nothing;
  for (auto& c : o.components()) {
    if (dynamic_cast<Widget*>(c.get()) || dynamic_cast<UIButton*>(c.get())) return Drawn::Interface;
    if (dynamic_cast<SpriteRenderer*>(c.get()) || dynamic_cast<ShapeRenderer*>(c.get()))
      found = Drawn::World;
  }
  for (GameObject* child : o.children()) {
    Drawn d = drawnAs(*child);
    if (d == Drawn::Interface) return d;
    if (d == Drawn::World) found = d;
  }
  return found;
}

// The far edges are outside: in a view 800 pixels wide, x = 799.5 is seen and x = 800 is not. A
// null camera sees nothing.
bool sees(const Camera* camera, const glm::vec3& world) {
  if (!camera) return false;
  glm::vec2 p = camera->worldToScreenPoint(world);
  return p.x >= 0.0f && p.y >= 0.0f && p.x < float(camera->pixelWidth()) &&
         p.y < float(camera->pixelHeight());
}

Collider* colliderOf(GameObject& object) {
  Collider* collider = object.get<Collider>();
  return collider ? collider : object.getInChildren<Collider>();
}

}  // namespace

Camera* cameraShowing(Engine& engine, GameObject& object) {
  Camera* main = Camera::main(engine);
  Camera* gui = Camera::withTag(engine, kGuiCameraTag);
  switch (drawnAs(object)) {
    case Drawn::Interface:
      return gui ? gui : main;
    case Drawn::World:
      return main;
    case Drawn::Nothing:
      break;
  }
  Collider* collider = colliderOf(object);
  // The UI camera is taken only when it alone sees the collider; if both or neither do, the main
  // camera wins.
  if (collider && !sees(main, collider->worldCenter()) && sees(gui, collider->worldCenter()))
    return gui;
  return main;
}

std::optional<glm::vec2> screenPointOfObject(Engine& engine, GameObject& object, std::string& why) {
  // Tested before the camera, so an object lacking both is reported as having no collider.
  Collider* collider = colliderOf(object);
  if (!collider) {
    why = "'" + object.path() + "' has no collider";
    return std::nullopt;
  }
  Camera* camera = cameraShowing(engine, object);
  if (!camera) {
    why =
        "the scene has no camera for it (a Camera on an object tagged MainCamera, or GUICam "
        "for interface objects)";
    return std::nullopt;
  }
  return camera->worldToScreenPoint(collider->worldCenter());
}

}  // namespace pb
