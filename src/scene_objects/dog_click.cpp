/*
 * Turns one tap into up to seven delayed answers. tapped() schedules a named call for each filled
 * slot, and each of those calls leads through playCow() to the animal's sound and animation.
 */
#include "scene_objects/dog_click.h"

#include <string>

#include "platform/anim/sprite_animator.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/services/random.h"

namespace pb {

PB_COMPONENT(DogClick) {
  c.field("myCow1", &DogClick::myCow1)
      .field("myCow2", &DogClick::myCow2)
      .field("myCow3", &DogClick::myCow3)
      .field("myCow4", &DogClick::myCow4)
      .field("myCow5", &DogClick::myCow5)
      .field("myCow6", &DogClick::myCow6)
      .field("myCow7", &DogClick::myCow7)
      .op("playcow1", &DogClick::playcow1)
      .op("playcow2", &DogClick::playcow2)
      .op("playcow3", &DogClick::playcow3)
      .op("playcow4", &DogClick::playcow4)
      .op("playcow5", &DogClick::playcow5)
      .op("playcow6", &DogClick::playcow6)
      .op("playcow7", &DogClick::playcow7);
}

void DogClick::tapped(GameObject&) {
  for (int n = 1; n <= 7; ++n) {
    // Every slot draws its delay, so the herd's timing does not hang on
    // which slots a scene fills.
    const float delay = engine().random().range(0.1f, 3.0f);
    // The name built here must match a registered operation: n = 3 schedules "playcow3", which
    // runs playCow(3) and so reaches myCow3.
    if (slot(n)) schedule("playcow" + std::to_string(n), delay);
  }
}

// n must be 1 to 7, as it is not checked. The array is local, but the reference returned is to the
// member itself, so it stays valid.
ObjectRef& DogClick::slot(int n) {
  ObjectRef* slots[] = {&myCow1, &myCow2, &myCow3, &myCow4, &myCow5, &myCow6, &myCow7};
  return *slots[n - 1];
}

void DogClick::playCow(int n) {
  GameObject* cow = slot(n).get();
  // Looked up again because the animal may have gone during the delay.
  if (!cow) return;
  auto* sound = cow->get<SoundSource>();
  // A second tap can schedule a call while the first answer still sounds; leaving here skips the
  // animation too. An animal without a sound goes on to animate.
  if (sound && sound->isPlaying()) return;
  if (sound) sound->playCall();  // the herd answers; it does not name itself
  if (auto* anim = cow->get<SpriteAnimator>()) anim->playDefault();
}

void DogClick::playcow1() { playCow(1); }
void DogClick::playcow2() { playCow(2); }
void DogClick::playcow3() { playCow(3); }
void DogClick::playcow4() { playCow(4); }
void DogClick::playcow5() { playCow(5); }
void DogClick::playcow6() { playCow(6); }
void DogClick::playcow7() { playCow(7); }

}  // namespace pb
