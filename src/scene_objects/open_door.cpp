/*
 * Flips a goal on each tap and lets update carry the object toward it, so a tap itself moves
 * nothing.
 */
#include "scene_objects/open_door.h"

#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"
#include "scene_objects/restart_sound.h"

namespace pb {

PB_COMPONENT(OpenDoor) { c.field("OpenPos", &OpenDoor::OpenPos).check(&OpenDoor::checkScene); }

void OpenDoor::checkScene() const {
  if (!OpenPos) throw FieldError("needs its OpenPos marker");
  requireSound(*this);
}

void OpenDoor::start() {
  TapFigure::start();
  closedPos_ = gameObject().position();
}

void OpenDoor::tapped(GameObject& hit) {
  open_ = !open_;
  restartSound(hit);
}

void OpenDoor::update() {
  GameObject* marker = OpenPos.get();
  // An open door whose marker is gone heads back to closedPos_.
  const glm::vec3 goal = open_ && marker ? marker->position() : closedPos_;
  GameObject& o = gameObject();
  // 30 units a second: a 0.02 s frame moves it at most 0.6.
  const float step = 30.0f * static_cast<float>(engine().clock().deltaTime);
  const glm::vec3 next = stepToward(o.position(), goal, step);
  if (next != o.position()) o.setPosition(next);
}

}  // namespace pb
