/*
 * Runs a tap-driven story in which input and frame update share step_, target_ and
 * colliderOffPending_. An accepted tap starts the clip and sound, may set a new target and
 * advances step_; the following update switches the collider off, starts an idle clip once the
 * animator is free, and walks the figure towards target_. When step_ reaches the story length,
 * update schedules ResetImagePos and goes back to step 0.
 */
#include "scene_objects/tap_story_figure.h"

#include <algorithm>

#include "platform/anim/clip_animator.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"
#include "platform/physics/collider.h"

namespace pb {

PB_COMPONENT_AS(TapStoryFigure, "StartAnimOnTouchMultiAnim") {
  c.clip<ClipAnimator>("PlayOnTouch", &TapStoryFigure::PlayOnTouch)
      .clip<ClipAnimator>("PlayDefault", &TapStoryFigure::PlayDefault)
      .field("MovetoPos", &TapStoryFigure::MovetoPos)
      .field("MoveSpeed", &TapStoryFigure::MoveSpeed)
      .field("ResetPosition", &TapStoryFigure::ResetPosition)
      .field("ResetPos", &TapStoryFigure::ResetPos)
      .field("ResetTimer", &TapStoryFigure::ResetTimer)
      .op("ResetImagePos", &TapStoryFigure::ResetImagePos);
}

namespace {
// The entry of a step, or an empty value where the list has none.
template <class T>
T entry(const std::vector<T>& list, int step) {
  return step >= 0 && step < static_cast<int>(list.size()) ? list[step] : T{};
}
}  // namespace

void TapStoryFigure::start() {
  TapFigure::start();
  // Home leaves out what a clip adds at this moment, and a target equal to home keeps the figure
  // still until a tap names a place.
  home_ = ownPosition();
  target_ = home_;
}

void TapStoryFigure::setColliderEnabled(bool on) {
  if (auto* collider = gameObject().get<Collider>()) collider->setEnabled(on);
}

glm::vec3 TapStoryFigure::addedByClip() const {
  auto* anim = gameObject().get<ClipAnimator>();
  return anim ? anim->addedPosition() : glm::vec3(0.0f);
}

glm::vec3 TapStoryFigure::ownPosition() const {
  const GameObject& o = gameObject();
  // The clip's part is an offset in the parent's space, so it is subtracted before the conversion
  // to world space.
  const glm::vec3 local = o.localPosition() - addedByClip();
  return o.parent() ? o.parent()->toWorldPoint(local) : local;
}

void TapStoryFigure::setOwnPosition(const glm::vec3& world) {
  GameObject& o = gameObject();
  o.setPosition(world);
  const glm::vec3 added = addedByClip();
  // setPosition has placed the figure without the clip's part; adding that back keeps the hop
  // visible and lets ownPosition() read back `world`.
  if (added != glm::vec3(0.0f)) o.setLocalPosition(o.localPosition() + added);
}

void TapStoryFigure::tapped(GameObject& hit) {
  // A second tap in the frame of an accepted one (two fingers lifting
  // together) finds the collider still on; it must not take another step.
  if (colliderOffPending_) return;
  const std::string clip = entry(PlayOnTouch, step_);
  // An empty name rejects the tap before anything changes, so step_, the target and the collider
  // stay as they are.
  if (clip.empty()) return;
  if (auto* anim = gameObject().get<ClipAnimator>()) anim->play(clip);
  auto* sound = hit.get<SoundSource>();
  if (sound && !sound->isPlaying()) sound->play();
  const glm::vec3 target = entry(MovetoPos, step_);
  // A place of (0, 0, 0) keeps the earlier target, so a walk already under way carries on.
  if (target != glm::vec3(0.0f)) target_ = target;
  // Off from this frame's update on, so that the other figures told of the
  // same tap still find this one in front of them.
  colliderOffPending_ = true;
  // The idle clip is read with the advanced step: after the first tap PlayDefault[1] follows, and
  // after the last one of a story PlayDefault[0], because update has wrapped step_ by then.
  ++step_;
}

double TapStoryFigure::nextChangeIn() const {
  bool pending = colliderOffPending_ || ownPosition() != target_ ||
                 static_cast<float>(step_) >= std::max(1.0f, ResetPosition);
  return pending ? 0.0 : kNoChangeDue;
}

void TapStoryFigure::update() {
  // This comes before the idle check, which may switch the collider on again in the same frame;
  // the other order would undo that.
  if (colliderOffPending_) {
    setColliderEnabled(false);
    colliderOffPending_ = false;
  }
  auto* anim = gameObject().get<ClipAnimator>();
  const std::string idle = entry(PlayDefault, step_);
  if (anim && !anim->isPlaying() && !idle.empty()) {
    anim->play(idle);
    // After a tap the collider comes back only together with an idle clip, so a step whose idle
    // name is empty leaves it off.
    setColliderEnabled(true);
  }
  const float step = MoveSpeed * static_cast<float>(engine().clock().deltaTime);
  const glm::vec3 here = ownPosition();
  const glm::vec3 next = stepToward(here, target_, step);
  if (next != here) setOwnPosition(next);
  // The floor of 1 matters: with a ResetPosition of 0, step_ 0 would already qualify and a reset
  // would be scheduled every frame. A value of 2.5 ends the story at step 3.
  if (static_cast<float>(step_) >= std::max(1.0f, ResetPosition)) {
    schedule("ResetImagePos", ResetTimer);
    step_ = 0;
  }
}

void TapStoryFigure::ResetImagePos() {
  // Taps accepted during the delay have already begun the next story; their progress is dropped
  // here.
  step_ = 0;
  setOwnPosition(ResetPos);
  const std::string clip = entry(PlayOnTouch, 0);
  auto* anim = gameObject().get<ClipAnimator>();
  if (anim && !clip.empty()) anim->play(clip);
  // The target is set after the jump to ResetPos, and the following updates walk the figure home
  // from there.
  target_ = home_;
}

}  // namespace pb
