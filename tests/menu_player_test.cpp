// The menu end to end: the player binary, headless, with scripted input.
// The child drags the strip, taps a level picture, plays, holds the back key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "refusing_port.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Each run is a separate process, so a test sees its outcome only in the exit code, the trace
// taken from stderr and the scene dump. The prefs stay in dir between runs of one test.
class MenuPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stream is a temporary: it closes at the end of this statement, so the whole script is on
    // disk before the player starts.
    std::ofstream(dir / "input.txt") << R"(# drag the strip 600 px to the left, slowly at the end
10 down 0 1000 400
)" + dragMoves() + R"(31 up 0
# the glide has died down after two seconds; Garden was out of sight at the start
150 tap Levels/Garden
# in the level
260 back
261 back
)";
  }

  // One move of 30 px a frame: i = 1 gives frame 11 at x = 970, i = 20 gives frame 30 at x = 400,
  // one frame before the finger lifts.
  static std::string dragMoves() {
    std::string out;
    for (int i = 1; i <= 20; ++i)
      out += std::to_string(10 + i) + " move 0 " + std::to_string(1000 - 30 * i) + " 400\n";
    return out;
  }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Runs the player for `frames` frames; returns its exit code.
  int run(int frames) {
    std::string cmd = std::string(PB_PLAYER) + " --headless --trace --promo-endpoint " +
                      pb::test::refusingEndpoint() + " --frames " +
                      std::to_string(frames) + " --prefs " + (dir / "prefs").string() +
                      " --input " + (dir / "input.txt").string() + " --dump-scene " +
                      (dir / "dump.json").string() + " 2>" + (dir / "trace").string();
    int status = std::system(cmd.c_str());
    trace = slurp(dir / "trace");
    // With exceptions off, an absent or broken dump becomes a discarded value, which fails
    // is_object().
    dump = nlohmann::json::parse(slurp(dir / "dump.json"), nullptr, false);
    return WEXITSTATUS(status);
  }
  // Call it only once dump is known to be an object: the const lookup cannot add a missing
  // "objects" key.
  bool hasObject(const std::string& path) const {
    for (auto& o : dump["objects"])
      if (o["path"] == path) return true;
    return false;
  }
  std::vector<std::string> loads() const {
    std::vector<std::string> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
      if (auto at = line.find(" scene-load "); at != std::string::npos)
        out.push_back(line.substr(at + 12));
    return out;
  }

  // Must stay declared before dir, which is initialised from it.
  pb::test::TempDir tmp_{"pb-menu-player"};
  fs::path dir = tmp_.path();
  std::string trace;
  nlohmann::json dump;
};

TEST_F(MenuPlayer, DragTapALevelPictureArriveAndComeBackWithTheBackKey) {
  ASSERT_EQ(run(200), 0) << trace;
  EXPECT_EQ(loads(), (std::vector<std::string>{"MainMenu", "Loading", "Garden"})) << trace;
  ASSERT_TRUE(dump.is_object()) << "no scene dump";
  EXPECT_EQ(dump["scene"], "Garden");
  EXPECT_TRUE(hasObject("GUI"));
  EXPECT_TRUE(hasObject("Flowers/Tulip"));
  EXPECT_FALSE(hasObject("Garden")) << "the carrier is gone in the level";

  // A new process replays the script from frame 0, now past the back key in frames 260 and 261,
  // and the redirect overwrites the first trace.
  ASSERT_EQ(run(300), 0) << trace;
  EXPECT_EQ(loads(), (std::vector<std::string>{"MainMenu", "Loading", "Garden", "MainMenu"}))
      << trace;
  EXPECT_EQ(dump["scene"], "MainMenu");
  EXPECT_TRUE(hasObject("Levels/Garden"));
}

}  // namespace
