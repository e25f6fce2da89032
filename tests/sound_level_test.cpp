// The loudness measure of tools/make_sounds (tools/sound_level.cpp) on
// sounds whose figures are known.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace pb {
namespace {

namespace fs = std::filesystem;
constexpr int kRate = 22050;

class SoundLevel : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef PB_SOUND_LEVEL
    GTEST_SKIP() << "built without libebur128";
#endif
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path write(const std::string& name, double seconds, const std::function<double(double)>& f) {
    std::vector<float> s(std::size_t(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = float(f(double(i) / kRate));
    const fs::path file = dir / name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size() * sizeof(float)));
    return file;
  }
  // The three figures the tool prints for its arguments.
  std::vector<double> run(const std::string& args) {
    std::vector<double> out(3, 0.0);
#ifdef PB_SOUND_LEVEL
    const std::string cmd = std::string(PB_SOUND_LEVEL) + " " + args;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p || std::fscanf(p, "%lf %lf %lf", &out[0], &out[1], &out[2]) != 3) ADD_FAILURE() << cmd;
    if (p) pclose(p);
#else
    (void)args;
#endif
    return out;
  }

  pb::test::TempDir tmp_{"pb-sound-level"};
  fs::path dir = tmp_.path();
};

TEST_F(SoundLevel, MeasuresLoudnessTruePeakAndWhatASmallSpeakerLoses) {
  // A 997 Hz tone at -20 dB of full scale is -23 LUFS in one channel; a
  // 500 Hz high-pass barely touches it, and takes 28 dB off a 100 Hz hum.
  auto tone = write("tone.f32", 2.0, [](double t) { return 0.1 * std::sin(2 * M_PI * 997 * t); });
  auto hum = write("hum.f32", 2.0, [](double t) { return 0.1 * std::sin(2 * M_PI * 100 * t); });
  auto level = run("measure " + std::to_string(kRate) + " " + tone.string());
  EXPECT_NEAR(level[0], -23.0, 0.2);
  EXPECT_NEAR(level[1], -20.0, 0.2);
  EXPECT_NEAR(level[0] - level[2], 0.3, 0.2);
  level = run("measure " + std::to_string(kRate) + " " + hum.string());
  EXPECT_NEAR(level[0] - level[2], 28.0, 1.0);
}

TEST_F(SoundLevel, FitsAClipToTheLoudnessWithItsTruePeakUnderTheLimit) {
  // A tone with a knock in it: at -16 LUFS the knock would pass full scale.
  auto clicks = write("knock.f32", 0.8, [](double t) {
    const double knock = t > 0.4 && t < 0.405 ? 0.6 * std::sin(2 * M_PI * 1500 * t) : 0.0;
    return 0.05 * std::sin(2 * M_PI * 440 * t) + knock;
  });
  const fs::path out = dir / "out.f32";
  auto fitted =
      run("fit " + std::to_string(kRate) + " -16 -1.5 " + clicks.string() + " " + out.string());
  EXPECT_NEAR(fitted[0], -16.0, 0.1);
  EXPECT_LE(fitted[1], -1.5);
  EXPECT_GT(fitted[2], 0.0) << "the limiter took some peaks off";
  auto again = run("measure " + std::to_string(kRate) + " " + out.string());
  EXPECT_NEAR(again[0], fitted[0], 0.01);
  EXPECT_NEAR(again[1], fitted[1], 0.01);
}

}  // namespace
}  // namespace pb
