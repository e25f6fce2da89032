/*
 * Keeps a figure's clip animator busy: update() starts one of two idle clips whenever nothing
 * plays, chosen by whether a named object is in the scene, and a tap puts its own clip in between.
 */
#include "scene_objects/clip_tap_figure.h"

#include "platform/anim/clip_animator.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"

namespace pb {

PB_COMPONENT_AS(ClipTapFigure, "StartAnimOnTouch") {
  c.clip<ClipAnimator>("playTouch", &ClipTapFigure::playTouch)
      .clip<ClipAnimator>("playDefault", &ClipTapFigure::playDefault)
      .clip<ClipAnimator>("playOnStartDefault", &ClipTapFigure::playOnStartDefault)
      .field("SpawnItemName", &ClipTapFigure::SpawnItemName)
      .clip<ClipAnimator>("PlayOnItemisSpawn", &ClipTapFigure::playWhileSpawned)
      .op("playDefaulAnim", &ClipTapFigure::playIdle);
}

void ClipTapFigure::start() {
  if (!playOnStartDefault.empty()) {
    if (auto* anim = gameObject().get<ClipAnimator>()) {
      // Stopping first keeps a clip that is already running from mixing with the start clip.
      anim->stopAll();
      anim->play(playOnStartDefault);
    }
  }
  TapFigure::start();
}

void ClipTapFigure::update() {
  if (!SpawnItemName.empty() && engine().find(SpawnItemName)) {
    auto* anim = gameObject().get<ClipAnimator>();
    // The running clip is left to finish, so the change between the two idle clips shows only when
    // it ends.
    if (anim && !anim->isPlaying()) anim->play(playWhileSpawned);
    return;
  }
  playIdle();
}

void ClipTapFigure::playIdle() {
  auto* anim = gameObject().get<ClipAnimator>();
  if (anim && !anim->isPlaying() && !playDefault.empty()) anim->play(playDefault);
}

void ClipTapFigure::tapped(GameObject& hit) {
  auto* sound = hit.get<SoundSource>();
  // The sound comes before the animator test, so a figure without an animator still answers a tap.
  if (sound && !sound->isPlaying()) sound->play();
  auto* anim = hit.get<ClipAnimator>();
  if (!anim) return;
  if (playTouch.empty())
    anim->playDefault();
  else
    anim->play(playTouch);
}

}  // namespace pb
