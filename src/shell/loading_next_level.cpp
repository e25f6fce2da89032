/*
 * Turns the tagged object's name into the next scene to load, once, when the component starts.
 */
#include "shell/loading_next_level.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "shell/level_handoff.h"

namespace pb {

PB_COMPONENT(LoadingNextLevel) {}

void LoadingNextLevel::start() {
  GameObject* carrier = engine().findWithTag(kCarrierTag);
  if (!carrier) {
    engine().loadScene("mainmenu");
    return;
  }
  engine().releaseUnusedAssets();
  engine().loadScene(carrier->name());
  // Goes last, because the line before still reads its name.
  engine().destroy(*carrier);
}

}  // namespace pb
