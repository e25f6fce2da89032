/*
 * Turns a tap on an object into a level change: taps heard while enabled are hit-tested, and a hit
 * on this object hands its name to the loader scene.
 */
#include "shell/load_level.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"
#include "shell/level_handoff.h"

namespace pb {

PB_COMPONENT(LoadLevel) { c.op("LoadThisLevel", &LoadLevel::LoadThisLevel); }

void LoadLevel::start() { me = &gameObject(); }

void LoadLevel::onEnable() { gestures_.listen(&GestureHub::multiTap, &LoadLevel::OnMultiTap); }

void LoadLevel::onDisable() { gestures_.withdraw(); }

void LoadLevel::OnMultiTap(const TapEvent& tap) { TapSelect(tap.position); }

void LoadLevel::TapSelect(glm::vec2 screen) {
  GameObject* hit = hitTestBody(engine(), screen);
  // Until start() has recorded the object in `me`, no hit matches.
  if (hit && me == hit) LoadThisLevel();
}

// The object's name is the scene name, so renaming the object changes the level it opens.
void LoadLevel::LoadThisLevel() { handOffToLevel(engine(), gameObject().name()); }

}  // namespace pb
