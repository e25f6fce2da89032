/*
 * Plays a figure's sprite clip and sound when a tap, a landing finger or a drag hits its body, and
 * may then copy a template. The three hub handlers only pull out the screen position and pass it
 * to TapSelect, where the hit test and the whole reaction live. One finger can cause several of
 * these events in a row, and the check for a playing clip makes them count as one while the clip
 * lasts.
 */
#include "scene_objects/start_animation_touch.h"

#include <algorithm>

#include "platform/anim/sprite_animator.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"

namespace pb {

PB_COMPONENT(StartAnimationTouch) {
  c.field("gameObjectToStart", &StartAnimationTouch::gameObjectToStart)
      .field("gameObjectToStartRoationY", &StartAnimationTouch::gameObjectToStartRoationY)
      .field("RandomSpawnItem", &StartAnimationTouch::RandomSpawnItem)
      .field("RandomSpawnRate", &StartAnimationTouch::RandomSpawnRate);
}

void StartAnimationTouch::start() { me = &gameObject(); }

void StartAnimationTouch::onEnable() {
  GestureHub& hub = gestures(engine());
  hub.multiTap.subscribe(*this, &StartAnimationTouch::OnShortTap);
  hub.touchDown.subscribe(*this, &StartAnimationTouch::OnShortTapDown);
  hub.drag.subscribe(*this, &StartAnimationTouch::OnDrag);
}

void StartAnimationTouch::onDisable() {
  GestureHub* hub = engine().findService<GestureHub>();
  if (!hub) return;
  hub->multiTap.withdraw(*this, &StartAnimationTouch::OnShortTap);
  hub->touchDown.withdraw(*this, &StartAnimationTouch::OnShortTapDown);
  hub->drag.withdraw(*this, &StartAnimationTouch::OnDrag);
}

void StartAnimationTouch::OnShortTap(const TapEvent& tap) { TapSelect(tap.position); }

void StartAnimationTouch::OnShortTapDown(glm::vec2 tap) { TapSelect(tap); }

void StartAnimationTouch::OnDrag(const DragEvent& dragInfo) { TapSelect(dragInfo.position); }

void StartAnimationTouch::TapSelect(glm::vec2 pos) {
  GameObject* hit = hitTestBody(engine(), pos);
  if (!hit || !(me == hit)) return;
  auto* anim = hit->get<SpriteAnimator>();
  if (!anim || anim->isPlaying()) return;
  anim->playDefault();
  if (auto* sound = hit->get<SoundSource>()) sound->play();

  // Tested after clip and sound, so a figure without a template still plays.
  if (!gameObjectToStart || !RandomSpawnItem) return;
  // With a rate of 4 the draw is 0 to 3, and one touch in four copies on average; max keeps the
  // range from being empty at 0.
  if (engine().random().range(0, std::max(1, RandomSpawnRate)) != 0) return;
  engine().instantiate(*gameObjectToStart, hit->localPosition(), glm::quat(1, 0, 0, 0));
  // The template itself turns; copies already made keep their rotation.
  gameObjectToStart->setLocalRotation(rawQuaternion(0, gameObjectToStartRoationY, 0, 0));
}

}  // namespace pb
