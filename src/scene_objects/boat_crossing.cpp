/*
 * Moves a boat left at a speed that taps raise, and puts it back at the start marker once it is
 * past the end marker. tapped() and the wrap-around in update() both change ExtraSpeed and then
 * call setClipSpeed(), which keeps the bone clip in step with the movement.
 */
#include "scene_objects/boat_crossing.h"

#include "platform/anim/bone_animator.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"

namespace pb {

PB_COMPONENT_AS(BoatCrossing, "Boot") {
  c.field("StartPos", &BoatCrossing::StartPos)
      .field("EndPos", &BoatCrossing::EndPos)
      .field("MoveSpeed", &BoatCrossing::MoveSpeed)
      .field("ExtraSpeed", &BoatCrossing::ExtraSpeed)
      .field("ClipName", &BoatCrossing::ClipName)
      .check(&BoatCrossing::checkScene);
}

void BoatCrossing::checkScene() const {
  if (!StartPos) throw FieldError("needs its StartPos marker");
  if (!EndPos) throw FieldError("needs its EndPos marker");
  auto* anim = gameObject().get<BoneAnimator>();
  if (!anim) throw FieldError("needs a BoneAnimator on its object");
  if (!anim->findClip(ClipName))
    throw FieldError("its BoneAnimator has no clip named '" + ClipName + "'");
}

void BoatCrossing::start() {
  TapFigure::start();
  animator_ = gameObject().get<BoneAnimator>();
  if (!animator_) return;
  animator_->stopAll();
  animator_->play(ClipName);
}

void BoatCrossing::setClipSpeed() {
  // The extra speed of 1 gives a clip speed of 1.0125; one tap makes it 16 and the clip speed 1.2.
  if (animator_) animator_->setSpeed(ClipName, ExtraSpeed / 80.0f + 1.0f);
}

void BoatCrossing::tapped(GameObject& hit) {
  ExtraSpeed += 15.0f;
  setClipSpeed();
  auto* sound = hit.get<SoundSource>();
  if (sound && !sound->isPlaying()) sound->play();
}

void BoatCrossing::update() {
  GameObject* end = EndPos.get();
  if (!end) return;
  GameObject& boat = gameObject();
  const float endX = end->position().x;
  const glm::vec3 here = boat.position();
  // The goal lies beyond the marker, so the boat always crosses it.
  const glm::vec3 goal(endX - 100.0f, here.y, here.z);
  // Scaled by the frame time, so the speed holds at any frame rate: 5 + 16 after one tap is 21
  // units a second.
  const float step = (MoveSpeed + ExtraSpeed) * static_cast<float>(engine().clock().deltaTime);
  glm::vec3 next = stepToward(here, goal, step);
  // Only x jumps; y and z stay as they were. Without a start marker the boat is not moved back,
  // but its extra speed is still reset.
  if (next.x < endX) {
    if (GameObject* start = StartPos.get()) next.x = start->position().x;
    ExtraSpeed = 1.0f;
    setClipSpeed();
  }
  if (next != here) boat.setPosition(next);
}

}  // namespace pb
