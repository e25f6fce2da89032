/*
 * Plays clips by summing scaled frame time into time_ and posing the parts from it each frame.
 * play() selects the clip and poses at once, update() advances it, and applyPose() samples each
 * track. speeds_ and parts_ run parallel to clips, and clip_ indexes all three, so findParts() has
 * to fill them before a clip is posed.
 */
#include "platform/anim/bone_animator.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"

namespace pb {

PB_COMPONENT(BoneAnimator) {
  c.field("clips", &BoneAnimator::clips)
      .field("defaultClip", &BoneAnimator::defaultClip)
      .field("playOnStart", &BoneAnimator::playOnStart)
      .op("playDefault", &BoneAnimator::playDefault)
      .op("stopAll", &BoneAnimator::stopAll)
      .check(&BoneAnimator::checkScene);
}

void BoneAnimator::checkScene() const {
  for (auto& c : clips)
    for (auto& t : c.tracks)
      if (!gameObject().findDescendant(t.part))
        throw FieldError("clip " + c.name + " moves part '" + t.part + "', which is not below " +
                         gameObject().name());
  if (!defaultClip.empty() && !findClip(defaultClip))
    throw FieldError("no clip named '" + defaultClip + "' for defaultClip");
}

void BoneAnimator::findParts() {
  // Parts are looked up once; equal sizes mean the lookup is done. It runs again only when the
  // number of clips differs.
  if (parts_.size() == clips.size()) return;
  speeds_.resize(clips.size(), 1.0f);
  parts_.clear();
  for (auto& c : clips) {
    std::vector<ObjectRef> refs;
    for (auto& t : c.tracks) refs.emplace_back(gameObject().findDescendant(t.part));
    parts_.push_back(std::move(refs));
  }
}

void BoneAnimator::play(std::string_view name) {
  const BoneClip* c = findClip(name);
  if (!c) {
    engine().log().error("bone animator on " + gameObject().path() + " has no clip " +
                         std::string(name));
    return;
  }
  findParts();
  clip_ = indexOf(*c);
  playing_ = true;
  time_ = 0.0;
  engine().trace().event("anim", gameObject().path() + " " + c->name);
  applyPose();
}

void BoneAnimator::stopAll() { playing_ = false; }

bool BoneAnimator::isPlaying() const { return playing_; }

bool BoneAnimator::isPlaying(std::string_view name) const {
  return playing_ && clip_ >= 0 && clips[clip_].name == name;
}

void BoneAnimator::setSpeed(std::string_view name, float speed) {
  const BoneClip* c = findClip(name);
  if (!c) return;
  // Makes sure the speed entry exists, so a speed can be set before start() has run.
  findParts();
  speeds_[indexOf(*c)] = speed;
}

float BoneAnimator::speed(std::string_view name) const {
  const BoneClip* c = findClip(name);
  // An unknown name gets an index just past the end, which the next line answers with 1.
  size_t i = c ? size_t(indexOf(*c)) : speeds_.size();
  return i < speeds_.size() ? speeds_[i] : 1.0f;
}

void BoneAnimator::start() {
  findParts();
  ClipPlayer::start();
}

void BoneAnimator::update() {
  // play() sets clip_ before playing_, so past this check clip_ is a valid index.
  if (!playing_) return;
  // Summing keeps the position when the speed changes: 0.5 s at speed 1, then 0.5 s at speed 2,
  // gives 1.5 without a jump.
  time_ += engine().clock().deltaTime * speeds_[clip_];
  applyPose();
  const BoneClip& c = clips[clip_];
  // A once-clip that reached its end holds its last pose and lets go.
  if (!c.loop && time_ + 1e-6 >= c.length()) playing_ = false;
}

void BoneAnimator::applyPose() {
  const BoneClip& c = clips[clip_];
  double len = c.length();
  double t = std::max(0.0, time_);
  // A loop wraps, so 5 s into a 2 s clip samples at 1 s. A zero length must not reach fmod, which
  // would return NaN.
  if (c.loop && len > 0.0)
    t = std::fmod(t, len);
  else
    t = std::min(t, len);
  for (size_t i = 0; i < c.tracks.size(); ++i) {
    GameObject* part = parts_[clip_][i].get();
    // A part that is gone skips its own track; the others still move.
    if (!part) continue;
    TransformPose pose = sampleClip(c.tracks[i].keys, t);
    if (pose.position) part->setLocalPosition(*pose.position);
    if (pose.rotation) part->setLocalRotation(glm::quat(glm::radians(*pose.rotation)));
    if (pose.scale) part->setLocalScale(*pose.scale);
  }
}

}  // namespace pb
