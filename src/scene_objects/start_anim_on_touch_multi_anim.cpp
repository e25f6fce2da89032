/*
 * Leads a figure through a list of steps, one per accepted tap, with PlayPos as the index into the
 * touch clips, idle clips and targets. A tap plays the step's clip, sets its target and advances
 * PlayPos; update then switches the collider off, glides the figure and plays the idle clip of the
 * new step, which makes it tappable again. When PlayPos reaches ResetPosition, the count returns
 * to 0 and ResetImagePos is scheduled to put the figure at ResetPos and send it home. Positions
 * are kept free of the offset the running clip adds.
 */
#include "scene_objects/start_anim_on_touch_multi_anim.h"

#include <algorithm>

#include "platform/anim/clip_animator.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"
#include "platform/physics/collider.h"

namespace pb {

PB_COMPONENT(StartAnimOnTouchMultiAnim) {
  c.clip<ClipAnimator>("PlayOnTouch", &StartAnimOnTouchMultiAnim::PlayOnTouch)
      .clip<ClipAnimator>("PlayDefault", &StartAnimOnTouchMultiAnim::PlayDefault)
      .field("MovetoPos", &StartAnimOnTouchMultiAnim::MovetoPos)
      .field("MoveSpeed", &StartAnimOnTouchMultiAnim::MoveSpeed)
      .field("ResetPosition", &StartAnimOnTouchMultiAnim::ResetPosition)
      .field("ResetPos", &StartAnimOnTouchMultiAnim::ResetPos)
      .field("ResetTimer", &StartAnimOnTouchMultiAnim::ResetTimer)
      .op("ResetImagePos", &StartAnimOnTouchMultiAnim::ResetImagePos);
}

namespace {
// The entry of a step, or an empty value where the list has none.
template <class T>
T entry(const std::vector<T>& list, int step) {
  // The lists may differ in length: a step past the end gets an empty clip name or a zero vector,
  // which callers read as nothing to do.
  return step >= 0 && step < static_cast<int>(list.size()) ? list[step] : T{};
}
}  // namespace

void StartAnimOnTouchMultiAnim::onEnable() {
  gestures(engine()).multiTap.subscribe(*this, &StartAnimOnTouchMultiAnim::OnShortTap);
}

void StartAnimOnTouchMultiAnim::onDisable() {
  if (auto* hub = engine().findService<GestureHub>())
    hub->multiTap.withdraw(*this, &StartAnimOnTouchMultiAnim::OnShortTap);
}

void StartAnimOnTouchMultiAnim::start() {
  me = &gameObject();
  StartPos = ownPosition();
  TargetPos = StartPos;
}

void StartAnimOnTouchMultiAnim::setColliderEnabled(bool on) {
  if (auto* collider = gameObject().get<Collider>()) collider->setEnabled(on);
}

glm::vec3 StartAnimOnTouchMultiAnim::addedByClip() const {
  auto* anim = gameObject().get<ClipAnimator>();
  return anim ? anim->addedPosition() : glm::vec3(0.0f);
}

glm::vec3 StartAnimOnTouchMultiAnim::ownPosition() const {
  const GameObject& o = gameObject();
  // The clip's offset is local, so it comes off before the parent's transform is applied: local x
  // 12 with 2 added by the clip means an own x of 10.
  const glm::vec3 local = o.localPosition() - addedByClip();
  return o.parent() ? o.parent()->toWorldPoint(local) : local;
}

void StartAnimOnTouchMultiAnim::setOwnPosition(const glm::vec3& world) {
  GameObject& o = gameObject();
  o.setPosition(world);
  const glm::vec3 added = addedByClip();
  // Puts the clip's offset back, so that ownPosition returns the point just set.
  if (added != glm::vec3(0.0f)) o.setLocalPosition(o.localPosition() + added);
}

void StartAnimOnTouchMultiAnim::OnShortTap(const TapEvent& tap) { TapSelect(tap.position); }

void StartAnimOnTouchMultiAnim::TapSelect(glm::vec2 pos) {
  GameObject* hit = hitTestBody(engine(), pos);
  // A second tap in the frame of an accepted one (two fingers lifting
  // together) finds the collider still on; it must not take another step.
  if (!hit || !(me == hit) || colliderOffPending) return;
  const std::string clip = entry(PlayOnTouch, PlayPos);
  if (clip.empty()) return;
  if (auto* anim = gameObject().get<ClipAnimator>()) anim->play(clip);
  auto* sound = hit->get<SoundSource>();
  if (sound && !sound->isPlaying()) sound->play();
  const glm::vec3 target = entry(MovetoPos, PlayPos);
  // A zero entry keeps the old target, so the world origin cannot serve as one.
  if (target != glm::vec3(0.0f)) TargetPos = target;
  // Off from this frame's update on, so that the other figures told of the
  // same tap still find this one in front of them.
  colliderOffPending = true;
  ++PlayPos;
}

double StartAnimOnTouchMultiAnim::nextChangeIn() const {
  bool pending = colliderOffPending || ownPosition() != TargetPos ||
                 static_cast<float>(PlayPos) >= std::max(1.0f, ResetPosition);
  return pending ? 0.0 : kNoChangeDue;
}

void StartAnimOnTouchMultiAnim::update() {
  if (colliderOffPending) {
    setColliderEnabled(false);
    colliderOffPending = false;
  }
  auto* anim = gameObject().get<ClipAnimator>();
  const std::string idle = entry(PlayDefault, PlayPos);
  if (anim && !anim->isPlaying() && !idle.empty()) {
    anim->play(idle);
    setColliderEnabled(true);
  }
  const float step = MoveSpeed * static_cast<float>(engine().clock().deltaTime);
  const glm::vec3 here = ownPosition();
  const glm::vec3 next = stepToward(here, TargetPos, step);
  if (next != here) setOwnPosition(next);
  // At least 1, or a ResetPosition of 0 would schedule a reset in every frame.
  if (static_cast<float>(PlayPos) >= std::max(1.0f, ResetPosition)) {
    schedule("ResetImagePos", ResetTimer);
    PlayPos = 0;
  }
}

void StartAnimOnTouchMultiAnim::ResetImagePos() {
  // Taps during the wait may have advanced the count again.
  PlayPos = 0;
  setOwnPosition(ResetPos);
  const std::string clip = entry(PlayOnTouch, 0);
  auto* anim = gameObject().get<ClipAnimator>();
  if (anim && !clip.empty()) anim->play(clip);
  // The figure now stands at ResetPos, and update glides it from there to StartPos.
  TargetPos = StartPos;
}

}  // namespace pb
