/*
 * Restarts the figure's sound when a multi-tap event hits its body, and turns the figure about its
 * local y axis in every frame in which that sound plays.
 */
#include "scene_objects/giebel_tier.h"

#include <glm/gtc/constants.hpp>

#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"
#include "scene_objects/restart_sound.h"

namespace pb {

PB_COMPONENT(GiebelTier) { c.check(&GiebelTier::checkScene); }

void GiebelTier::checkScene() const { requireSound(*this); }

void GiebelTier::onEnable() {
  gestures(engine()).multiTap.subscribe(*this, &GiebelTier::OnShortTap);
}

void GiebelTier::onDisable() {
  // The hub may be absent by now; then there is nothing to withdraw from.
  if (auto* hub = engine().findService<GestureHub>())
    hub->multiTap.withdraw(*this, &GiebelTier::OnShortTap);
}

void GiebelTier::start() { me = &gameObject(); }

void GiebelTier::OnShortTap(const TapEvent& tap) { TapSelect(tap.position); }

void GiebelTier::TapSelect(glm::vec2 pos) {
  GameObject* hit = hitTestBody(engine(), pos);
  if (!hit || !(me == hit)) return;
  restartSound(*hit);
}

void GiebelTier::update() {
  auto* sound = gameObject().get<SoundSource>();
  if (!sound || !sound->isPlaying()) return;
  // 4 radians a second whatever the frame rate: 0.05 s turns it 0.2 radians, about 11.5 degrees.
  const float radians = 4.0f * static_cast<float>(engine().clock().deltaTime);
  gameObject().rotateLocal({0, 1, 0}, glm::degrees(radians));
}

}  // namespace pb
