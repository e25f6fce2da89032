/*
 * Chooses the frame to show from the time since the clip started, so there is no frame counter to
 * advance and a late update lands on the right frame. play() stores the clip's index and start
 * time, currentFrame() derives the frame from them, and applyFrame() hands it to the sprite
 * renderer. stop() freezes the derived frame instead of the clock.
 */
#include "platform/anim/sprite_animator.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/sprite_renderer.h"

namespace pb {

PB_COMPONENT(SpriteAnimator) {
  c.field("clips", &SpriteAnimator::clips)
      .clip<SpriteAnimator>("defaultClip", &SpriteAnimator::defaultClip)
      .field("playOnStart", &SpriteAnimator::playOnStart)
      .op("playDefault", &SpriteAnimator::playDefault)
      .op("stop", &SpriteAnimator::stop);
}

void SpriteAnimator::play(std::string_view name) {
  const SpriteClip* c = findClip(name);
  if (!c) {
    // Once per name: a figure asks for its idle clip every frame.
    if (missingLogged_.emplace(name).second)
      engine().log().error("sprite animator on " + gameObject().path() + " has no clip " +
                           std::string(name));
    return;
  }
  clip_ = indexOf(*c);
  startTime_ = engine().clock().time;
  // Cleared before applyFrame() below, which would otherwise show the frame held by the last
  // stop().
  stopped_ = false;
  engine().trace().event("anim", gameObject().path() + " " + c->name);
  applyFrame();
}

void SpriteAnimator::stop() {
  if (clip_ < 0 || stopped_) return;
  // Taken before stopped_ is set: from then on currentFrame() returns stoppedFrame_ itself.
  stoppedFrame_ = currentFrame();
  stopped_ = true;
}

const SpriteClip* SpriteAnimator::currentClip() const {
  // The index is checked at each use, because clips is public and may have become shorter since
  // play().
  return clip_ >= 0 && clip_ < int(clips.size()) ? &clips[clip_] : nullptr;
}

bool SpriteAnimator::isPlaying() const {
  const SpriteClip* c = currentClip();
  if (!c || stopped_) return false;
  if (c->loop) return true;
  return stillRunning(engine().clock().time, startTime_, c->length());
}

int SpriteAnimator::currentFrame() const {
  const SpriteClip* c = currentClip();
  if (!c || c->frames.empty()) return 0;
  if (stopped_) return stoppedFrame_;
  int n = int(c->frames.size());
  double elapsed = std::max(0.0, engine().clock().time - startTime_);
  // A tiny allowance so a frame boundary reached by summed frame times counts.
  auto index = static_cast<long long>(std::floor((elapsed + kTimeTolerance) * c->fps));
  // At 8 fps, 1.3 s gives index 10: with 4 frames a loop shows 10 % 4 = 2, while a once-clip holds
  // frame 3.
  if (c->loop) return int(index % n);
  return int(std::min<long long>(index, n - 1));
}

void SpriteAnimator::update() { applyFrame(); }

double SpriteAnimator::nextChangeIn() const {
  const SpriteClip* c = currentClip();
  // The fps check also guards the division below.
  if (!c || stopped_ || c->frames.size() < 2 || c->fps <= 0.0f) return kNoChangeDue;
  double elapsed = std::max(0.0, engine().clock().time - startTime_);
  auto index = static_cast<long long>(std::floor(elapsed * c->fps + 1e-6));
  if (!c->loop && index >= static_cast<long long>(c->frames.size()) - 1) return kNoChangeDue;
  // Time left to the next frame boundary: at 8 fps and 0.3 s the index is 2, so 3 / 8 - 0.3 =
  // 0.075 s.
  return double(index + 1) / c->fps - elapsed;
}

void SpriteAnimator::applyFrame() {
  const SpriteClip* c = currentClip();
  auto* sprite = gameObject().get<SpriteRenderer>();
  // currentFrame() returns 0 for a clip without frames, so emptiness must be ruled out before
  // indexing.
  if (!c || !sprite || c->frames.empty()) return;
  sprite->setFrame(c->frames[currentFrame()]);
}

}  // namespace pb
