#pragma once

#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace pb {

// Starts the object's sound again from its beginning, stopping it first when
// it plays. Nothing happens on an object without a sound source.
inline void restartSound(GameObject& object) {
  auto* sound = object.get<SoundSource>();
  if (!sound) return;
  if (sound->isPlaying()) sound->stop();
  sound->play();
}

// The load-time check of a figure whose reaction is its own sound.
inline void requireSound(const Component& figure) {
  if (!figure.gameObject().get<SoundSource>())
    throw FieldError("needs a SoundSource on its object");
}

}  // namespace pb
