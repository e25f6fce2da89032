#pragma once

#include "platform/core/component.h"

namespace pb {

// Marks a level picture of the main menu: its object's name is the name of
// the level's scene. No settings, no behaviour.
class Level : public Component {};

}  // namespace pb
