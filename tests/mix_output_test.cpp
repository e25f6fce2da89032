// The sound the device is given, captured by SDL's disk audio driver in a
// windowed run of the real farm: the dog sets the herd off, then ten taps on
// the animals come within one second, and still no sample reaches full scale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/player.h"
#include "temp_dir.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

// Points SDL's audio at a file for one run, and back at the dummy driver after.
class DiskAudio {
 public:
  explicit DiskAudio(const fs::path& file) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  ~DiskAudio() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

TEST(MixOutput, TheHerdChorusAndTenTapsInOneSecondNeverReachFullScale) {
  const pb::test::TempDir dir("pb-mix-output");
  std::ofstream(dir / "taps.txt") << "20 tap Dog\n"
                                     "50 tap Cow\n56 tap Horse\n62 tap Pig\n68 tap Sheep\n"
                                     "74 tap Hen\n80 tap Cat\n86 tap Duck\n92 tap Goat\n"
                                     "98 tap Tractor\n104 tap Rooster\n";
  const fs::path out = dir / "mix.f32";
  {
    DiskAudio disk(out);
    ASSERT_EQ(runPlayer({"--scene", "Farm", "--frames", "300", "--seed", "7", "--input",
                         (dir / "taps.txt").string(), "--prefs", (dir / "prefs").string()}),
              0);
  }
  std::ifstream in(out, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove_all(dir);
  std::vector<float> mix(bytes.size() / sizeof(float));  // 32-bit float stereo, as opened
  std::copy_n(bytes.data(), mix.size() * sizeof(float), reinterpret_cast<char*>(mix.data()));
  ASSERT_GT(mix.size(), std::size_t(44100 * 2 * 3)) << "at least three seconds were heard";
  float peak = 0.0f;
  long fullScale = 0;
  for (float x : mix) {
    peak = std::max(peak, std::fabs(x));
    fullScale += std::fabs(x) >= 1.0f;
  }
  EXPECT_EQ(fullScale, 0);
  EXPECT_GT(peak, 0.8f) << "the herd and the taps were loud enough to be held down";
}

}  // namespace
}  // namespace pb
