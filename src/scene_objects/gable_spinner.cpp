#include "scene_objects/gable_spinner.h"

#include <glm/gtc/constants.hpp>

#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"
#include "scene_objects/restart_sound.h"

namespace pb {

PB_COMPONENT_AS(GableSpinner, "GiebelTier") { c.check(&GableSpinner::checkScene); }

void GableSpinner::checkScene() const { requireSound(*this); }

void GableSpinner::onEnable() {
  gestures_.listen(&GestureHub::multiTap, &GableSpinner::OnShortTap);
}

void GableSpinner::onDisable() { gestures_.withdraw(); }

void GableSpinner::start() { figure_ = &gameObject(); }

void GableSpinner::OnShortTap(const TapEvent& tap) { TapSelect(tap.position); }

void GableSpinner::TapSelect(glm::vec2 pos) {
  GameObject* hit = hitTestBody(engine(), pos);
  if (!hit || !(figure_ == hit)) return;
  restartSound(*hit);
}

void GableSpinner::update() {
  auto* sound = gameObject().get<SoundSource>();
  if (!sound || !sound->isPlaying()) return;
  const float radians = 4.0f * static_cast<float>(engine().clock().deltaTime);
  gameObject().rotateLocal({0, 1, 0}, glm::degrees(radians));
}

}  // namespace pb
