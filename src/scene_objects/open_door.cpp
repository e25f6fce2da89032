#include "scene_objects/open_door.h"

#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"
#include "scene_objects/restart_sound.h"

namespace pb {

PB_COMPONENT(OpenDoor) { c.field("OpenPos", &OpenDoor::OpenPos).check(&OpenDoor::checkScene); }

void OpenDoor::checkScene() const {
  if (!OpenPos) throw FieldError("needs its OpenPos marker");
  requireSound(*this);
}

void OpenDoor::onEnable() { gestures(engine()).multiTap.subscribe(*this, &OpenDoor::OnShortTap); }

void OpenDoor::onDisable() {
  if (auto* hub = engine().findService<GestureHub>())
    hub->multiTap.withdraw(*this, &OpenDoor::OnShortTap);
}

void OpenDoor::start() {
  me = &gameObject();
  ClosePos = gameObject().position();
}

void OpenDoor::OnShortTap(const TapEvent& tap) { TapSelect(tap.position); }

void OpenDoor::TapSelect(glm::vec2 pos) {
  GameObject* hit = hitTestBody(engine(), pos);
  if (!hit || !(me == hit)) return;
  Open = !Open;
  restartSound(*hit);
}

void OpenDoor::update() {
  GameObject* marker = OpenPos.get();
  const glm::vec3 goal = Open && marker ? marker->position() : ClosePos;
  GameObject& o = gameObject();
  const float step = 30.0f * static_cast<float>(engine().clock().deltaTime);
  const glm::vec3 next = stepToward(o.position(), goal, step);
  if (next != o.position()) o.setPosition(next);
}

}  // namespace pb
