/*
 * Runs a figure's clips: one at start, one on a tap, and an idle clip whenever the animator has
 * fallen silent. In each frame update picks the idle clip, PlayOnItemisSpawn while an object named
 * SpawnItemName is found and playDefault otherwise. A tap needs no way back to idle, because
 * update starts the idle clip once the tap's clip has ended.
 */
#include "scene_objects/start_anim_on_touch.h"

#include "platform/anim/clip_animator.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"

namespace pb {

PB_COMPONENT(StartAnimOnTouch) {
  c.clip<ClipAnimator>("playTouch", &StartAnimOnTouch::playTouch)
      .clip<ClipAnimator>("playDefault", &StartAnimOnTouch::playDefault)
      .clip<ClipAnimator>("playOnStartDefault", &StartAnimOnTouch::playOnStartDefault)
      .field("SpawnItemName", &StartAnimOnTouch::SpawnItemName)
      .clip<ClipAnimator>("PlayOnItemisSpawn", &StartAnimOnTouch::PlayOnItemisSpawn)
      .op("playDefaulAnim", &StartAnimOnTouch::playDefaulAnim);
}

void StartAnimOnTouch::onEnable() {
  gestures(engine()).multiTap.subscribe(*this, &StartAnimOnTouch::OnShortTap);
}

void StartAnimOnTouch::onDisable() {
  if (auto* hub = engine().findService<GestureHub>())
    hub->multiTap.withdraw(*this, &StartAnimOnTouch::OnShortTap);
}

void StartAnimOnTouch::start() {
  if (!playOnStartDefault.empty()) {
    if (auto* anim = gameObject().get<ClipAnimator>()) {
      // Clears whatever already plays, so that the start clip runs alone.
      anim->stopAll();
      anim->play(playOnStartDefault);
    }
  }
  me = &gameObject();
}

void StartAnimOnTouch::update() {
  if (!SpawnItemName.empty() && engine().find(SpawnItemName)) {
    auto* anim = gameObject().get<ClipAnimator>();
    if (anim && !anim->isPlaying()) anim->play(PlayOnItemisSpawn);
    // Keeps playDefault from starting while the named object exists.
    return;
  }
  playDefaulAnim();
}

void StartAnimOnTouch::playDefaulAnim() {
  auto* anim = gameObject().get<ClipAnimator>();
  if (anim && !anim->isPlaying() && !playDefault.empty()) anim->play(playDefault);
}

void StartAnimOnTouch::OnShortTap(const TapEvent& tap) { TapSelect(tap.position); }

void StartAnimOnTouch::TapSelect(glm::vec2 pos) {
  GameObject* hit = hitTestBody(engine(), pos);
  if (!hit || !(me == hit)) return;
  auto* sound = hit->get<SoundSource>();
  // A sound still playing is left to finish, while the clip below is started on every hit.
  if (sound && !sound->isPlaying()) sound->play();
  auto* anim = hit->get<ClipAnimator>();
  if (!anim) return;
  if (playTouch.empty())
    anim->playDefault();
  else
    anim->play(playTouch);
}

}  // namespace pb
