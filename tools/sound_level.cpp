// The loudness measure of tools/make_sounds, on mono 32-bit float samples
// (sox -t f32). Loudness by EBU R128 (libebur128): integrated loudness in
// LUFS, true peak in dBTP, and the loudness left after a 500 Hz high-pass,
// which stands in for a tablet's small speaker.
//   sound_level measure RATE IN.f32
//       prints: loudness true-peak high-passed-loudness
//   sound_level fit RATE TARGET PEAK IN.f32 OUT.f32
//       brings IN to TARGET LUFS with its true peak at most PEAK dBTP (a
//       look-ahead limiter takes off what would pass it), prints the loudness,
//       the true peak and the most gain the limiter took off
// Clips shorter than the 400 ms loudness block are measured with silence
// after them, as a short sound is heard.
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/mix_limiter.h"

namespace {

using Samples = std::vector<float>;

Samples readSamples(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Samples out(bytes.size() / sizeof(float));
  std::copy_n(bytes.data(), out.size() * sizeof(float), reinterpret_cast<char*>(out.data()));
  return out;
}

void writeSamples(const char* path, const Samples& s) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size() * sizeof(float)));
}

double toDb(double linear) { return linear > 0 ? 20.0 * std::log10(linear) : -200.0; }

struct Level {
  double loudness = -200.0, truePeak = -200.0;
};

Level measure(const Samples& s, unsigned rate) {
  Samples padded = s;
  padded.resize(std::max<std::size_t>(s.size(), rate * 4 / 10), 0.0f);
  ebur128_state* st = ebur128_init(1, rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  ebur128_add_frames_float(st, padded.data(), padded.size());
  Level out;
  double v = 0;
  if (ebur128_loudness_global(st, &v) == EBUR128_SUCCESS && std::isfinite(v)) out.loudness = v;
  if (ebur128_true_peak(st, 0, &v) == EBUR128_SUCCESS) out.truePeak = toDb(v);
  ebur128_destroy(&st);
  return out;
}

// A second-order Butterworth high-pass at 500 Hz (12 dB an octave below it).
Samples highPassed(const Samples& s, unsigned rate) {
  const double w = 2.0 * M_PI * 500.0 / rate, alpha = std::sin(w) / (2.0 * std::sqrt(0.5));
  const double cw = std::cos(w), a0 = 1.0 + alpha;
  const double b0 = (1.0 + cw) / 2.0 / a0, b1 = -(1.0 + cw) / a0, b2 = b0;
  const double a1 = -2.0 * cw / a0, a2 = (1.0 - alpha) / a0;
  Samples out(s.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double x = s[i], y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    out[i] = float(y);
  }
  return out;
}

// `s` with `gainDb` applied and everything above `ceiling` limited away.
Samples gained(const Samples& s, unsigned rate, double gainDb, float ceiling, float* lowestGain) {
  pb::MixLimiter limiter(1, int(rate), ceiling, 0.06, 0.002);
  const float g = float(std::pow(10.0, gainDb / 20.0));
  Samples out(s.size() + std::size_t(limiter.latencyFrames()), 0.0f);
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = s[i] * g;
  *lowestGain = 1.0f;
  for (float& x : out) {
    limiter.process(&x, 1);
    *lowestGain = std::min(*lowestGain, limiter.gain());
  }
  out.erase(out.begin(), out.begin() + limiter.latencyFrames());
  return out;
}

int usage() {
  std::fprintf(stderr,
               "usage: sound_level measure RATE IN.f32\n"
               "       sound_level fit RATE TARGET PEAK IN.f32 OUT.f32\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string mode = argv[1];
  const unsigned rate = unsigned(std::stoul(argv[2]));
  if (mode == "measure" && argc == 4) {
    const Samples s = readSamples(argv[3]);
    const Level all = measure(s, rate), high = measure(highPassed(s, rate), rate);
    std::printf("%.2f %.2f %.2f\n", all.loudness, all.truePeak, high.loudness);
    return 0;
  }
  if (mode != "fit" || argc != 7) return usage();
  const double target = std::stod(argv[3]), peak = std::stod(argv[4]);
  const Samples s = readSamples(argv[5]);
  double gainDb = target - measure(s, rate).loudness;
  double ceilingDb = peak - 0.3;
  Samples out;
  Level got;
  float lowest = 1.0f;
  for (int round = 0; round < 30; ++round) {
    out = gained(s, rate, gainDb, float(std::pow(10.0, ceilingDb / 20.0)), &lowest);
    got = measure(out, rate);
    if (got.truePeak > peak) {
      ceilingDb -= got.truePeak - peak + 0.05;
    } else if (std::fabs(got.loudness - target) > 0.05) {
      gainDb += target - got.loudness;
    } else {
      break;
    }
  }
  writeSamples(argv[6], out);
  std::printf("%.2f %.2f %.2f\n", got.loudness, got.truePeak, -toDb(lowest));
  return 0;
}
