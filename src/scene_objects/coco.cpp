/*
 * Spins a prop when it starts and bounces it off whatever it touches with random upward pushes
 * paid from forcepower, then removes it far below the scene.
 */
#include "scene_objects/coco.h"

#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"

namespace pb {

PB_COMPONENT(Coco) {}

void Coco::start() {
  GameObject& prop = gameObject();
  glm::vec3 p = prop.position();
  p.z = -5.0f;
  prop.setPosition(p);
  if (auto* body = prop.get<Rigidbody>()) body->addTorque({5, 4, 0});
}

void Coco::update() {
  if (gameObject().position().y <= -1000.0f) engine().destroy(gameObject());
}

void Coco::onTouchingBody(GameObject&) {
  if (forcepower < 5000) return;
  // At 5000, the least that still pushes, the draw is at most 2500, so forcepower stays positive.
  const int a = engine().random().range(1, forcepower / 2);
  forcepower -= a;
  if (auto* body = gameObject().get<Rigidbody>()) body->addForce({0, float(a), 0});
  auto* sound = gameObject().get<SoundSource>();
  if (sound && !sound->isPlaying()) sound->play();
}

}  // namespace pb
