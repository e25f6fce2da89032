/*
 * Polls the touch list each frame and, on a touch, starts dust, clip and sound together;
 * afterwards the clip is replayed until the dust ends.
 */
#include "scene_objects/start_animation_touch_and_partikel.h"

#include "platform/anim/particle_effect.h"
#include "platform/anim/sprite_animator.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/hit_test.h"
#include "scene_objects/dust.h"

namespace pb {

PB_COMPONENT(StartAnimationTouchAndPartikel) {}

void StartAnimationTouchAndPartikel::start() {
  me = &gameObject();
  if (!dustOf(gameObject()))
    engine().log().error(gameObject().path() +
                         ": StartAnimationTouchAndPartikel needs a child \"dust\" with a "
                         "ParticleEffect; the figure reacts without dust");
}

void StartAnimationTouchAndPartikel::update() {
  // Comes before the repeat below, so dust started by this frame's touch already counts.
  TapSelect();
  GameObject* figure = me.get();
  if (!figure) return;
  ParticleEffect* dust = dustOf(*figure);
  auto* anim = figure->get<SpriteAnimator>();
  if (dust && dust->isPlaying() && anim && !anim->isPlaying()) anim->playDefault();
}

void StartAnimationTouchAndPartikel::TapSelect() {
  forEachTouchOn(engine(), me.get(), [&](const Touch&) {
    GameObject& hit = *me;
    auto* anim = hit.get<SpriteAnimator>();
    // This ends only the current touch's call. Once one touch has started the clip, others in the
    // frame change nothing.
    if (!anim || anim->isPlaying()) return;
    if (ParticleEffect* dust = dustOf(hit)) dust->start();
    anim->playDefault();
    if (auto* sound = hit.get<SoundSource>()) sound->play();
  });
}

}  // namespace pb
