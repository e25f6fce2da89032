#pragma once

#include <string>

#include "platform/core/fwd.h"

namespace pb {

// The tag of the level carrier: an empty object whose name, once a hand-off
// has begun, is the scene the loader scene loads next.
inline constexpr const char* kCarrierTag = "Respawn";
inline constexpr const char* kLoaderScene = "loading";

// Hands a level to the loader scene: names the carrier after `scene`, keeps it
// alive across the load, and loads the loader scene. Without a carrier the
// loader scene is loaded all the same (and goes on to the main menu).
void handOffToLevel(Engine& engine, const std::string& scene);

}  // namespace pb
