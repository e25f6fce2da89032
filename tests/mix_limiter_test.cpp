// The limiter on the final mix: many sounds at once never reach full scale,
// and one sound on its own passes through untouched.
#include "platform/audio/mix_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pb {
namespace {

constexpr int kRate = 44100;

// A stereo clip as a synthesised call: a tone with harmonics under an
// envelope that swells and fades, its peak at `peak`.
std::vector<float> call(double seconds, double pitch, float peak) {
  std::vector<float> out(std::size_t(seconds * kRate) * 2);
  for (std::size_t i = 0; i < out.size() / 2; ++i) {
    const double t = double(i) / kRate, env = std::sin(M_PI * t / seconds);
    double v = 0;
    for (int h = 1; h <= 6; ++h) v += std::sin(2 * M_PI * pitch * h * t) / h;
    out[2 * i] = out[2 * i + 1] = float(env * v / 1.75 * peak);
  }
  return out;
}

// Clips added sample by sample (as the device mixes them, without clipping),
// each starting at its own moment.
std::vector<float> mix(int count, float peak) {
  std::vector<float> out(std::size_t(3 * kRate) * 2, 0.0f);
  for (int n = 0; n < count; ++n) {
    const auto c = call(0.4 + 0.05 * (n % 7), 110.0 + 37.0 * n, peak);
    const std::size_t start = std::size_t(n * kRate / 20) * 2;  // one every 50 ms
    for (std::size_t i = 0; i < c.size() && start + i < out.size(); ++i) out[start + i] += c[i];
  }
  return out;
}

long fullScale(const std::vector<float>& s) {
  return std::count_if(s.begin(), s.end(), [](float x) { return std::fabs(x) >= 1.0f; });
}

TEST(MixLimiter, ManyCallsAtOnceNeverReachFullScale) {
  for (int count : {2, 10, 40}) {
    auto samples = mix(count, 0.89f);
    ASSERT_GT(fullScale(samples), 0) << count << " calls clip without the limiter";
    MixLimiter limiter(2, kRate);
    for (std::size_t at = 0; at < samples.size(); at += 1024 * 2)  // the device's blocks
      limiter.process(samples.data() + at, std::min<std::size_t>(1024, (samples.size() - at) / 2));
    EXPECT_EQ(fullScale(samples), 0) << count << " calls";
    EXPECT_LE(*std::max_element(samples.begin(), samples.end()), 0.891f);
  }
}

TEST(MixLimiter, OneSoundBelowTheCeilingPassesUntouched) {
  const auto alone = call(1.0, 220.0, 0.88f);
  auto samples = alone;
  samples.resize(alone.size() + 2 * 1000, 0.0f);  // room for the look-ahead
  MixLimiter limiter(2, kRate);
  float lowest = 1.0f;
  for (std::size_t i = 0; i < samples.size() / 2; ++i) {
    limiter.process(&samples[2 * i], 1);
    lowest = std::min(lowest, limiter.gain());
  }
  EXPECT_EQ(lowest, 1.0f) << "no gain taken off: no pumping";
  const std::size_t lag = std::size_t(limiter.latencyFrames()) * 2;
  for (std::size_t i = 0; i < alone.size(); ++i) ASSERT_EQ(samples[i + lag], alone[i]) << i;
}

TEST(MixLimiter, TheGainComesBackAfterALoudMomentAndSixteenBitMixesAreHeldToo) {
  // Ten calls at once, then one on its own half a second later.
  std::vector<float> loud = mix(10, 0.89f), quiet = call(0.5, 300.0, 0.5f);
  loud.resize(std::size_t(2.2 * kRate) * 2);
  loud.insert(loud.end(), quiet.begin(), quiet.end());
  std::vector<short> shorts(loud.size());
  for (std::size_t i = 0; i < loud.size(); ++i)
    shorts[i] = short(std::lround(std::clamp(loud[i], -1.0f, 32767.0f / 32768.0f) * 32767.0f));
  MixLimiter limiter(2, kRate);
  limiter.process(shorts.data(), shorts.size() / 2);
  EXPECT_NEAR(limiter.gain(), 1.0f, 1e-4f) << "back to no limiting after the release";
  EXPECT_LE(*std::max_element(shorts.begin(), shorts.end()), short(0.891f * 32768.0f + 1.0f));
  EXPECT_GE(*std::min_element(shorts.begin(), shorts.end()), short(-0.891f * 32768.0f - 1.0f));
}

}  // namespace
}  // namespace pb
