#pragma once

#include <cstddef>
#include <vector>

namespace pb {

// A look-ahead peak limiter for the final mix: however many sounds play at
// once, no sample leaves it above `ceiling`. The gain only goes down where
// the mix would pass the ceiling, reaching its lowest exactly at the loudest
// sample and coming back up over `releaseSeconds`, so a sound that stays
// below the ceiling on its own passes through untouched (no pumping). The
// output lags the input by `lookaheadSeconds`. Plain samples in, plain
// samples out: it knows nothing of the sound device.
class MixLimiter {
 public:
  // `channels` interleaved per frame, `rate` frames per second, `ceiling` the
  // highest absolute sample value let through (0.891 is -1 dB of full scale).
  MixLimiter(int channels, int rate, float ceiling = 0.891f, double releaseSeconds = 0.15,
             double lookaheadSeconds = 0.003);

  // Limits `frameCount` interleaved frames in place.
  void process(float* samples, std::size_t frameCount);
  // 16-bit samples: converted, limited and converted back.
  void process(short* samples, std::size_t frameCount);

  int latencyFrames() const { return lookahead_; }
  // The gain applied to the latest frame (1 when nothing is limited).
  float gain() const { return gain_; }

 private:
  float limitFrame(float* frame);

  int channels_;
  int lookahead_;  // frames of delay
  int window_;     // lookahead_ + 1
  float ceiling_;
  double release_;  // share of the way back to 1 per frame
  float gain_ = 1.0f;
  double released_ = 1.0;
  long long frame_ = 0;
  std::vector<float> delayed_;  // the last `lookahead_` input frames, a ring
  // The smallest wanted gain over the window: candidates in order, each
  // smaller than every later one (frame number, gain), a ring.
  std::vector<std::pair<long long, float>> minima_;
  std::size_t minFirst_ = 0, minCount_ = 0;
  // The released gains of the window, a ring, and their sum.
  std::vector<float> smooth_;
  double smoothSum_ = 0.0;
  std::vector<float> scratch_;
};

}  // namespace pb
