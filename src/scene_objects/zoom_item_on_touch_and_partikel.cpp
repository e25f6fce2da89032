/*
 * Runs a touch-started zoom with dust, sound and an optional copy, alternating between scanning
 * for touches and stepping the scale. TapSelect stores the item, its size and Anim; PlayZoomAnim
 * feeds them to stepZoom until that reports the end, and touches count again from the next update.
 */
#include "scene_objects/zoom_item_on_touch_and_partikel.h"

#include "platform/anim/particle_effect.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/hit_test.h"
#include "scene_objects/dust.h"
#include "scene_objects/zoom_step.h"

namespace pb {

PB_COMPONENT(ZoomItemOnTouchAndPartikel) {
  c.field("PercentZoom", &ZoomItemOnTouchAndPartikel::PercentZoom)
      .field("speed", &ZoomItemOnTouchAndPartikel::speed)
      .field("gameObjectToStart", &ZoomItemOnTouchAndPartikel::gameObjectToStart);
}

void ZoomItemOnTouchAndPartikel::start() {
  myObject = &gameObject();
  // A missing dust child is reported once at start and is not fatal, since TapSelect looks the
  // child up again at each touch and skips it when absent.
  if (!dustOf(gameObject()))
    engine().log().error(gameObject().path() +
                         ": ZoomItemOnTouchAndPartikel needs a child \"dust\" with a "
                         "ParticleEffect; the item zooms without dust");
}

void ZoomItemOnTouchAndPartikel::update() {
  if (Anim)
    PlayZoomAnim();
  else
    TapSelect();
}

void ZoomItemOnTouchAndPartikel::TapSelect() {
  forEachTouchOn(engine(), myObject.get(), [&](const Touch&) {
    GameObject& item = *myObject;
    myHitItem = &item;
    Anim = true;
    if (ParticleEffect* dust = dustOf(item)) dust->start();
    if (auto* sound = item.get<SoundSource>()) sound->play();
    if (gameObjectToStart)
      engine().instantiate(*gameObjectToStart, item.localPosition() + glm::vec3(0, 0, 0.5f),
                           glm::quat(1, 0, 0, 0));
    OrginalSize = item.localScale();
  });
}

void ZoomItemOnTouchAndPartikel::PlayZoomAnim() {
  GameObject* item = myHitItem.get();
  // At the default speed of 100, a frame of 0.02 s changes the scale by 2.
  const float step = static_cast<float>(engine().clock().deltaTime) * static_cast<float>(speed);
  // The item is tested first because stepZoom takes a reference; a vanished item ends the zoom.
  Anim = item && stepZoom(*item, OrginalSize, PercentZoom, step, MaxZoomDone);
  if (!item) MaxZoomDone = false;
}

}  // namespace pb
