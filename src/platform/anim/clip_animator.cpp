/*
 * Plays transform clips on the component's own object, working out the clip time from the clock
 * and startTime_ instead of summing frames. play() selects a clip and poses at once; update()
 * poses again until a once-clip has ended. Plain clips overwrite the local transform, while
 * additive ones swap their last contribution, kept in the added*_ members, for the new one.
 */
#include "platform/anim/clip_animator.h"

#include <cmath>

#include "platform/core/engine.h"

namespace pb {

PB_COMPONENT(ClipAnimator) {
  c.field("clips", &ClipAnimator::clips)
      .clip<ClipAnimator>("defaultClip", &ClipAnimator::defaultClip)
      .field("playOnStart", &ClipAnimator::playOnStart)
      .op("playDefault", &ClipAnimator::playDefault)
      .op("stopAll", &ClipAnimator::stopAll);
}

namespace {
glm::quat eulerDegrees(const glm::vec3& e) { return glm::quat(glm::radians(e)); }
glm::vec3 safeDivide(const glm::vec3& a, const glm::vec3& b) {
  glm::vec3 r;
  // A divisor near zero leaves the component undivided, which avoids infinite or NaN scales.
  for (int i = 0; i < 3; ++i) r[i] = std::abs(b[i]) > 1e-6f ? a[i] / b[i] : a[i];
  return r;
}
}  // namespace

const TransformClip* ClipAnimator::currentClip() const {
  // The range check covers both the time before the first play and a clip list that has become
  // shorter.
  return clip_ >= 0 && clip_ < int(clips.size()) ? &clips[clip_] : nullptr;
}

void ClipAnimator::play(std::string_view name) {
  const TransformClip* c = findClip(name);
  if (!c) {
    // Once per name: a figure asks for its idle clip every frame.
    if (missingLogged_.emplace(name).second)
      engine().log().error("clip animator on " + gameObject().path() + " has no clip " +
                           std::string(name));
    return;
  }
  clip_ = indexOf(*c);
  active_ = true;
  startTime_ = engine().clock().time;
  engine().trace().event("anim", gameObject().path() + " " + c->name);
  applyPose();
}

void ClipAnimator::stopAll() { active_ = false; }

bool ClipAnimator::isPlaying() const {
  const TransformClip* c = currentClip();
  if (!c || !active_) return false;
  // A looping clip counts as playing until stopAll() or until another clip replaces it.
  return c->loop || stillRunning(engine().clock().time, startTime_, c->length());
}

bool ClipAnimator::isPlaying(std::string_view name) const {
  const TransformClip* c = currentClip();
  return c && c->name == name && isPlaying();
}

void ClipAnimator::update() {
  if (!active_) return;
  applyPose();
  // A finished once-clip has set its last pose and lets go of the object.
  if (!isPlaying()) active_ = false;
}

void ClipAnimator::applyPose() {
  const TransformClip* c = currentClip();
  if (!c) return;
  double t = std::max(0.0, engine().clock().time - startTime_);
  double len = c->length();
  if (c->loop && len > 0.0) {
    t = std::fmod(t, len);
  } else if (t >= len) {
    t = len;
  }
  TransformPose pose = sampleClip(*c, t);
  GameObject& o = gameObject();
  // Channels without a value in the pose are left alone, here and in the additive branch.
  if (!c->additive) {
    if (pose.position) o.setLocalPosition(*pose.position);
    if (pose.rotation) o.setLocalRotation(eulerDegrees(*pose.rotation));
    if (pose.scale) o.setLocalScale(*pose.scale);
    return;
  }
  if (pose.position) {
    // Takes off what was added last before adding the new offset, so movement from elsewhere
    // survives: at 10 with 2 added before and 3 now, the result is 11.
    o.setLocalPosition(o.localPosition() - addedPosition_ + *pose.position);
    addedPosition_ = *pose.position;
  }
  if (pose.rotation) {
    glm::quat q = eulerDegrees(*pose.rotation);
    // The inverse must stand directly right of the current rotation, where the last one was
    // multiplied in, because quaternion products depend on order.
    o.setLocalRotation(o.localRotation() * glm::inverse(addedRotation_) * q);
    addedRotation_ = q;
  }
  if (pose.scale) {
    o.setLocalScale(safeDivide(o.localScale(), addedScale_) * *pose.scale);
    addedScale_ = *pose.scale;
  }
}

}  // namespace pb
