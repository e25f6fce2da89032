#pragma once

#include "platform/anim/particle_effect.h"
#include "platform/core/game_object.h"

namespace pb {

// The dust puff of a figure or item: the particle effect on its direct child
// named "dust", or nullptr when it has none.
inline ParticleEffect* dustOf(const GameObject& owner) {
  GameObject* dust = owner.child("dust");
  return dust ? dust->get<ParticleEffect>() : nullptr;
}

}  // namespace pb
