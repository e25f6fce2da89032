/*
 * Gives a physical prop a spin at the start, then lets each reported contact push it upwards with
 * a random share of a shrinking budget, until too little is left or it has fallen out of the
 * scene.
 */
#include "scene_objects/bouncing_prop.h"

#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/random.h"

namespace pb {

PB_COMPONENT_AS(BouncingProp, "Coco") {}

void BouncingProp::start() {
  GameObject& prop = gameObject();
  glm::vec3 p = prop.position();
  p.z = -5.0f;
  prop.setPosition(p);
  if (auto* body = prop.get<Rigidbody>()) body->addTorque({5, 4, 0});
}

void BouncingProp::update() {
  if (gameObject().position().y <= -1000.0f) engine().destroy(gameObject());
}

void BouncingProp::onTouchingBody(GameObject&) {
  if (pushBudget_ < 5000) return;
  // A push takes at most half the budget, so it stays positive. Even the largest draws, about
  // 15000, 7500 and 3750, allow three pushes before it drops below 5000.
  const int a = engine().random().range(1, pushBudget_ / 2);
  pushBudget_ -= a;
  if (auto* body = gameObject().get<Rigidbody>()) body->addForce({0, float(a), 0});
  auto* sound = gameObject().get<SoundSource>();
  if (sound && !sound->isPlaying()) sound->play();
}

}  // namespace pb
