/*
 * Plays a figure's sprite clip and sound when a touch hits it, with dust or a template copy where
 * the style and settings ask for them. Touches arrive by one of two ways, chosen by
 * style_.gestures: hub events that go through the hit test in TapSelect, or the touch list polled
 * in update. Both end in react, which does nothing while the clip plays.
 */
#include "scene_objects/sprite_tap_reaction.h"

#include <algorithm>

#include "platform/anim/particle_effect.h"
#include "platform/anim/sprite_animator.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"
#include "platform/services/random.h"
#include "scene_objects/dust.h"

namespace pb {

PB_COMPONENT_AS(SpriteOnTap, "StartAnimationTouch") {
  c.field("gameObjectToStart", &SpriteOnTap::gameObjectToStart)
      .field("gameObjectToStartRoationY", &SpriteOnTap::templateTurnY)
      .field("RandomSpawnItem", &SpriteOnTap::RandomSpawnItem)
      .field("RandomSpawnRate", &SpriteOnTap::RandomSpawnRate);
}

PB_COMPONENT_AS(SpriteWithDustOnTouch, "StartAnimationTouchAndPartikel") {}

void SpriteTapReaction::start() {
  figure_ = &gameObject();
  if (style_.dust && !dustOf(gameObject()))
    engine().log().error(gameObject().path() + ": " + std::string(kind()) +
                         " needs a child \"dust\" with a ParticleEffect; the figure reacts "
                         "without dust");
}

void SpriteTapReaction::onEnable() {
  // The polling style must not subscribe, or a touch would reach react by both ways.
  if (!style_.gestures) return;
  gestures_.listen(&GestureHub::multiTap, &SpriteTapReaction::OnShortTap)
      .listen(&GestureHub::touchDown, &SpriteTapReaction::OnShortTapDown)
      .listen(&GestureHub::drag, &SpriteTapReaction::OnDrag);
}

void SpriteTapReaction::onDisable() { gestures_.withdraw(); }

void SpriteTapReaction::update() {
  if (style_.gestures) return Component::update();  // no per-frame step
  forEachTouchOn(engine(), figure_.get(), [&](const Touch&) { react(*figure_); });
  GameObject* figure = figure_.get();
  if (!figure) return;
  ParticleEffect* dust = dustOf(*figure);
  auto* anim = figure->get<SpriteAnimator>();
  // Calls the animator directly, not react, so a repeat starts no dust or sound and draws for no
  // copy.
  if (dust && dust->isPlaying() && anim && !anim->isPlaying()) anim->playDefault();
}

void SpriteTapReaction::OnShortTap(const TapEvent& tap) { TapSelect(tap.position); }

void SpriteTapReaction::OnShortTapDown(glm::vec2 tap) { TapSelect(tap); }

void SpriteTapReaction::OnDrag(const DragEvent& dragInfo) { TapSelect(dragInfo.position); }

void SpriteTapReaction::TapSelect(glm::vec2 pos) {
  GameObject* hit = hitTestBody(engine(), pos);
  if (hit && figure_ == hit) react(*hit);
}

void SpriteTapReaction::react(GameObject& figure) {
  auto* anim = figure.get<SpriteAnimator>();
  // Leaving here also skips dust, sound and copy, so a figure without an animator shows no
  // reaction.
  if (!anim || anim->isPlaying()) return;
  if (style_.dust)
    if (ParticleEffect* dust = dustOf(figure)) dust->start();
  anim->playDefault();
  if (auto* sound = figure.get<SoundSource>()) sound->play();

  if (!gameObjectToStart || !RandomSpawnItem) return;
  // A rate of 3 draws 0, 1 or 2 and copies on 0; a rate of 1 or less leaves only 0, so every
  // accepted touch copies.
  if (engine().random().range(0, std::max(1, RandomSpawnRate)) != 0) return;
  engine().instantiate(*gameObjectToStart, figure.localPosition(), glm::quat(1, 0, 0, 0));
  // The template itself turns; copies already made keep their rotation.
  gameObjectToStart->setLocalRotation(rawQuaternion(0, templateTurnY, 0, 0));
}

}  // namespace pb
