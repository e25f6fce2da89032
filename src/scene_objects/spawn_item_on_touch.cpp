/*
 * Copies a template when a short tap hits this object's body and more than ReSpawnTimer seconds
 * have passed since the last accepted tap.
 */
#include "scene_objects/spawn_item_on_touch.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"

namespace pb {

PB_COMPONENT(SpawnItemOnTouch) {
  c.field("gameObjectToStart", &SpawnItemOnTouch::gameObjectToStart)
      .field("ReSpawnTimer", &SpawnItemOnTouch::ReSpawnTimer);
}

void SpawnItemOnTouch::onEnable() {
  gestures_.listen(&GestureHub::shortTap, &SpawnItemOnTouch::OnShortTap);
}

void SpawnItemOnTouch::onDisable() { gestures_.withdraw(); }

void SpawnItemOnTouch::start() {
  item_ = &gameObject();
  // As if the last copy were a whole respawn time ago, so the first tap copies.
  lastCopyTime_ = engine().clock().time - ReSpawnTimer;
}

void SpawnItemOnTouch::OnShortTap(glm::vec2 pos) {
  GameObject* hit = hitTestBody(engine(), pos);
  if (!hit || !(item_ == hit)) return;
  const double now = engine().clock().time;
  // Strictly more: with a timer of 5 and a copy at 7 s, a tap at 12 s is refused and one at 12.1 s
  // passes.
  if (!(now - lastCopyTime_ > ReSpawnTimer)) return;
  // The wait starts over even when no template is set.
  lastCopyTime_ = now;
  if (GameObject* original = gameObjectToStart.get())
    engine().instantiate(*original, original->localPosition(), original->localRotation());
}

}  // namespace pb
