#include "platform/audio/mix_limiter.h"

#include <algorithm>
#include <cmath>

namespace pb {

MixLimiter::MixLimiter(int channels, int rate, float ceiling, double releaseSeconds,
                       double lookaheadSeconds)
    : channels_(std::max(1, channels)),
      lookahead_(std::max(1, int(std::lround(lookaheadSeconds * rate)))),
      window_(lookahead_ + 1),
      ceiling_(ceiling),
      release_(1.0 - std::exp(-1.0 / (std::max(1e-3, releaseSeconds) * rate))),
      delayed_(std::size_t(lookahead_) * channels_, 0.0f),
      minima_(std::size_t(window_) + 1),
      smooth_(std::size_t(window_), 1.0f),
      smoothSum_(window_),
      scratch_(std::size_t(channels_)) {}

float MixLimiter::limitFrame(float* frame) {
  // The gain this frame wants: enough to bring its loudest channel to the ceiling.
  float peak = 0.0f;
  for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(frame[c]));
  const float wanted = peak > ceiling_ ? ceiling_ / peak : 1.0f;

  // The smallest wanted gain of the last `window_` frames.
  while (minCount_ > 0 && minima_[(minFirst_ + minCount_ - 1) % minima_.size()].second >= wanted)
    --minCount_;
  minima_[(minFirst_ + minCount_) % minima_.size()] = {frame_, wanted};
  ++minCount_;
  if (minima_[minFirst_].first <= frame_ - window_) {
    minFirst_ = (minFirst_ + 1) % minima_.size();
    --minCount_;
  }
  const float held = minima_[minFirst_].second;

  // Down at once, back up slowly; then averaged over the window, so the gain
  // glides down across the look-ahead and is lowest on the loudest frame.
  released_ = std::min(double(held), released_ + (1.0 - released_) * release_);
  if (released_ > 1.0 - 1e-7) released_ = 1.0;  // home, not for ever nearly
  const std::size_t slot = std::size_t(frame_ % window_);
  smoothSum_ += released_ - smooth_[slot];
  smooth_[slot] = float(released_);
  if (slot == 0) {  // resummed now and then, so rounding never builds up
    smoothSum_ = 0.0;
    for (float g : smooth_) smoothSum_ += g;
  }
  gain_ = smoothSum_ > window_ - 1e-6 ? 1.0f : float(smoothSum_ / window_);

  // Out goes the frame that came in `lookahead_` frames ago.
  float* old = &delayed_[std::size_t(frame_ % lookahead_) * channels_];
  for (int c = 0; c < channels_; ++c) {
    const float out = std::clamp(old[c] * gain_, -ceiling_, ceiling_);
    old[c] = frame[c];
    frame[c] = out;
  }
  ++frame_;
  return gain_;
}

void MixLimiter::process(float* samples, std::size_t frameCount) {
  for (std::size_t i = 0; i < frameCount; ++i) limitFrame(samples + i * channels_);
}

void MixLimiter::process(short* samples, std::size_t frameCount) {
  for (std::size_t i = 0; i < frameCount; ++i) {
    short* in = samples + i * channels_;
    for (int c = 0; c < channels_; ++c) scratch_[std::size_t(c)] = in[c] / 32768.0f;
    limitFrame(scratch_.data());
    for (int c = 0; c < channels_; ++c)
      in[c] = short(
          std::lround(std::clamp(scratch_[std::size_t(c)], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
  }
}

}  // namespace pb
