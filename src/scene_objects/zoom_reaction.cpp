/*
 * Implements one touch-started zoom for two scene kinds, which pass their differences to the base
 * as a ZoomStyle. Each update either scans for touches or advances the running zoom, as zooming_
 * decides. A touch stores the object and its size, and stepZoom works from these until it has
 * restored the size and cleared both flags.
 */
#include "scene_objects/zoom_reaction.h"

#include "platform/anim/particle_effect.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"
#include "platform/input/hit_test.h"
#include "scene_objects/dust.h"

namespace pb {

PB_COMPONENT_AS(ZoomOnTouch, "ZoomItemOnTouch") {
  c.field("PercentZoom", &ZoomOnTouch::PercentZoom)
      .field("speed", &ZoomOnTouch::speed)
      .field("gameObjectToStart", &ZoomOnTouch::gameObjectToStart)
      .field("gameObjectToStartRoationY", &ZoomOnTouch::copyTurnY);
}

PB_COMPONENT_AS(ZoomWithDustOnTouch, "ZoomItemOnTouchAndPartikel") {
  c.field("PercentZoom", &ZoomWithDustOnTouch::PercentZoom)
      .field("speed", &ZoomWithDustOnTouch::speed)
      .field("gameObjectToStart", &ZoomWithDustOnTouch::gameObjectToStart);
}

// With growthPerSpeed 0.1 and the default speed of 2, the scale changes by 0.2 per second; 15 is
// the default PercentZoom.
ZoomOnTouch::ZoomOnTouch()
    : ZoomReaction(
          {.growthPerSpeed = 0.1f, .soundEveryTouch = false, .dust = false, .turnedCopy = true},
          15) {}

ZoomWithDustOnTouch::ZoomWithDustOnTouch()
    : ZoomReaction(
          {.growthPerSpeed = 1.0f, .soundEveryTouch = true, .dust = true, .turnedCopy = false},
          10) {}

void ZoomReaction::start() {
  item_ = &gameObject();
  if (style_.dust && !dustOf(gameObject()))
    engine().log().error(
        gameObject().path() + ": " + std::string(kind()) +
        " needs a child \"dust\" with a ParticleEffect; the item zooms without dust");
}

void ZoomReaction::update() {
  if (zooming_)
    stepZoom();
  else
    startOnTouches();
}

void ZoomReaction::startOnTouches() {
  forEachTouchOn(engine(), item_.get(), [&](const Touch&) {
    GameObject& item = *item_;
    zoomed_ = &item;
    zooming_ = true;
    if (style_.dust)
      if (ParticleEffect* dust = dustOf(item)) dust->start();
    auto* sound = item.get<SoundSource>();
    // Without soundEveryTouch, a sound that is still playing runs on instead of being started
    // again.
    if (sound && (style_.soundEveryTouch || !sound->isPlaying())) sound->play();
    if (gameObjectToStart) {
      const glm::quat turn =
          style_.turnedCopy ? rawQuaternion(0, copyTurnY, 0, 0) : glm::quat(1, 0, 0, 0);
      engine().instantiate(*gameObjectToStart, item.localPosition() + glm::vec3(0, 0, 0.5f), turn);
    }
    // Scaling begins in the next update, so this is the resting size even when several touches
    // land in one frame.
    sizeAtTouch_ = item.localScale();
  });
}

void ZoomReaction::stepZoom() {
  GameObject* item = zoomed_.get();
  // Both flags are cleared when the object is gone; a leftover shrinking_ would make the next zoom
  // skip its growth.
  if (!item) {
    zooming_ = shrinking_ = false;
    return;
  }
  const float step =
      static_cast<float>(engine().clock().deltaTime) * style_.growthPerSpeed * speedSetting();
  const glm::vec3 s = item->localScale();
  const float limit = sizeAtTouch_.x + (sizeAtTouch_.x / 100.0f) * static_cast<float>(PercentZoom);
  // The test precedes the step, so the scale may pass the limit by up to one step. From 100 with
  // 10 percent and a step of 4 it goes 104, 108, 112, then 108, 104, 100.
  if (s.x <= limit && !shrinking_) {
    item->setLocalScale({s.x + step, s.y + step, s.z});
    return;
  }
  // Once set, this keeps the zoom shrinking after x falls below the limit again; otherwise it
  // would swing around the limit without end.
  shrinking_ = true;
  item->setLocalScale({s.x - step, s.y - step, s.z});
  if (item->localScale().x > sizeAtTouch_.x) return;
  // The stored size is written back whole, so overshoot and rounding from the steps do not add up
  // over many zooms.
  item->setLocalScale(sizeAtTouch_);
  zooming_ = shrinking_ = false;
}

}  // namespace pb
