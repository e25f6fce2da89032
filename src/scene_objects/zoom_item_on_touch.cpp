/*
 * Runs a touch-started zoom as a two-state loop: while Anim is false each update looks for
 * touches, and while it is true each update advances the scale through the shared stepZoom. The
 * touch records the item and its size, so the first scale change comes one update later.
 */
#include "scene_objects/zoom_item_on_touch.h"

#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"
#include "platform/input/hit_test.h"
#include "scene_objects/zoom_step.h"

namespace pb {

PB_COMPONENT(ZoomItemOnTouch) {
  c.field("PercentZoom", &ZoomItemOnTouch::PercentZoom)
      .field("speed", &ZoomItemOnTouch::speed)
      .field("gameObjectToStart", &ZoomItemOnTouch::gameObjectToStart)
      .field("gameObjectToStartRoationY", &ZoomItemOnTouch::gameObjectToStartRoationY);
}

void ZoomItemOnTouch::start() { myObject = &gameObject(); }

void ZoomItemOnTouch::update() {
  if (Anim)
    PlayZoomAnim();
  else
    TapSelect();
}

void ZoomItemOnTouch::TapSelect() {
  forEachTouchOn(engine(), myObject.get(), [&](const Touch&) {
    GameObject& item = *myObject;
    myHitItem = &item;
    Anim = true;
    auto* sound = item.get<SoundSource>();
    if (sound && !sound->isPlaying()) sound->play();
    if (gameObjectToStart) {
      const glm::vec3 at = item.localPosition() + glm::vec3(0, 0, 0.5f);
      engine().instantiate(*gameObjectToStart, at,
                           rawQuaternion(0, gameObjectToStartRoationY, 0, 0));
    }
    // The scale is still at rest here, so several touches in one frame record the same size.
    OrginalSize = item.localScale();
  });
}

void ZoomItemOnTouch::PlayZoomAnim() {
  GameObject* item = myHitItem.get();
  // At the default speed of 2, a frame of 0.02 s changes the scale by 0.004.
  const float step = static_cast<float>(engine().clock().deltaTime) * 0.1f * speed;
  Anim = item && stepZoom(*item, OrginalSize, PercentZoom, step, MaxZoomDone);
  // If the item is gone mid-zoom, a flag left set would make the next zoom begin by shrinking.
  if (!item) MaxZoomDone = false;
}

}  // namespace pb
