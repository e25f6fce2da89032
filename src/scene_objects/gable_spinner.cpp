/*
 * Spins the figure for as long as its sound source plays, so a tap needs only to restart the
 * sound.
 */
#include "scene_objects/gable_spinner.h"

#include <glm/gtc/constants.hpp>

#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "scene_objects/restart_sound.h"

namespace pb {

PB_COMPONENT_AS(GableSpinner, "GiebelTier") { c.check(&GableSpinner::checkScene); }

void GableSpinner::checkScene() const { requireSound(*this); }

void GableSpinner::tapped(GameObject& hit) { restartSound(hit); }

void GableSpinner::update() {
  auto* sound = gameObject().get<SoundSource>();
  if (!sound || !sound->isPlaying()) return;
  // rotateLocal is given degrees: a 0.02 s frame makes 0.08 radians, about 4.6 degrees.
  const float radians = 4.0f * static_cast<float>(engine().clock().deltaTime);
  gameObject().rotateLocal({0, 1, 0}, glm::degrees(radians));
}

}  // namespace pb
