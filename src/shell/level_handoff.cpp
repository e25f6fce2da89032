/*
 * Carries the next level's name across the scene change as the name of an object kept alive.
 */
#include "shell/level_handoff.h"

#include "platform/core/engine.h"

namespace pb {

void handOffToLevel(Engine& engine, const std::string& scene) {
  if (GameObject* carrier = engine.findWithTag(kCarrierTag)) {
    carrier->setName(scene);
    engine.keepAlive(*carrier);
  }
  engine.loadScene(kLoaderScene);
}

}  // namespace pb
