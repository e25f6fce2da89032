// The parents' area end to end: the player binary, headless, with scripted
// input. A parent opens the settings, fails the gate twice, passes it,
// switches the sound off, closes with the back key and quits with it; the
// sound stays off in the next launch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "parent_area/parent_check.h"
#include "platform/services/random.h"
#include "refusing_port.h"
#include "temp_dir.h"

namespace pb::test {
namespace {

namespace fs = std::filesystem;

// Pixels of the menu's parts on a 1280x720 screen (0.9375 pixels per UI unit).
const char* kSettingButton = "1231 49";
const char* kMoreAppsButton = "1153 49";
const char* kMoreAppsClose = "949 163";
const char* kSoundSwitch = "452 257";
std::string key(int digit) {
  static const char* xs[] = {"481", "640", "799"};
  static const char* ys[] = {"322", "444", "566"};
  return std::string(xs[(digit - 1) % 3]) + " " + ys[(digit - 1) / 3];
}

class ParentAreaPlayer : public ::testing::Test {
 protected:
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Runs the player on a script; returns its exit code, the trace in `trace`.
  int run(const std::string& script, const std::string& options) {
    std::ofstream(dir / "input.txt") << script;
    std::string cmd = std::string(PB_PLAYER) + " --headless --trace --promo-endpoint " +
                      test::refusingEndpoint() + " --prefs " +
                      (dir / "prefs").string() + " --input " + (dir / "input.txt").string() + " " +
                      options + " 2>" + (dir / "trace").string();
    int status = std::system(cmd.c_str());
    trace = slurp(dir / "trace");
    return WEXITSTATUS(status);
  }
  // The frames of the trace lines of one event ("sound").
  std::vector<int> framesOf(const std::string& event) const {
    std::vector<int> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      std::string word, ev;
      int frame = 0;
      l >> word >> frame >> ev;
      if (ev == event) out.push_back(frame);
    }
    return out;
  }
  bool has(const std::string& line) const { return trace.find(line + "\n") != std::string::npos; }

  pb::test::TempDir tmp_{"pb-parent-area"};
  fs::path dir = tmp_.path();
  std::string trace;
};

TEST_F(ParentAreaPlayer, FailPassSwitchTheSoundOffCloseAndQuitWithTheBackKey) {
  // The gate's attempts of a run with seed 42: drawn when it opens, after
  // the cancel, when it opens again.
  SeedSource seeds(42);
  auto first = ParentCheck::drawDigits(seeds.next());
  ParentCheck::drawDigits(seeds.next());
  auto third = ParentCheck::drawDigits(seeds.next());
  int wrong = first[0] == 1 ? 2 : 1;

  std::string script = std::string("10 tap ") + kSettingButton + "\n" +  // the gate opens
                       "20 tap " + key(wrong) + "\n" +                   // wrong, tolerated
                       "30 tap " + key(wrong) + "\n" +                   // wrong again: cancelled
                       "50 tap " + kSettingButton + "\n" +               // the gate again
                       "60 tap " + key(third[0]) + "\n" +                //
                       "70 tap " + key(third[1]) + "\n" +                //
                       "80 tap " + key(third[2]) + "\n" +                // passed: settings
                       "100 tap " + kSoundSwitch + "\n" +                // sound off
                       "120 back\n" +                                    // closes the settings
                       "150 back\n" +                                    // cool-down: nothing
                       "250 back\n";                                     // quits
  ASSERT_EQ(
      run(script, "--seed 42 --frames 400 --screenshot " + (dir / "gate.png").string() + "@56"), 0)
      << trace;
  auto sounds = framesOf("sound");
  ASSERT_FALSE(sounds.empty()) << "the keys click while the sound is on\n" << trace;
  EXPECT_LT(sounds.back(), 102) << "no sound once it is switched off\n" << trace;
  EXPECT_TRUE(has("trace 82 sound GUI/Gate/Key" + std::to_string(third[2]) + " sounds/click.ogg"))
      << trace;
  EXPECT_EQ(framesOf("quit"), std::vector<int>{250}) << trace;
  EXPECT_TRUE(has("trace 250 log info exit")) << trace;
  EXPECT_EQ(framesOf("scene-load").size(), 1u) << "the menu never left\n" << trace;
  EXPECT_GT(fs::file_size(dir / "gate.png"), 10000u);

  // The next launch with the same preferences: still silent. The close
  // button of the more-apps dialog clicks when the sound is on.
  std::string closeMoreApps =
      std::string("10 tap ") + kMoreAppsButton + "\n30 tap " + kMoreAppsClose + "\n";
  ASSERT_EQ(run(closeMoreApps, "--frames 60"), 0) << trace;
  EXPECT_TRUE(framesOf("sound").empty()) << trace;
  fs::remove_all(dir / "prefs");
  ASSERT_EQ(run(closeMoreApps, "--frames 60"), 0) << trace;
  EXPECT_EQ(framesOf("sound"), std::vector<int>{32}) << trace;
}

TEST_F(ParentAreaPlayer, TwoLaunchesShowDifferentDigitsAndTheGateReadsInEachLanguage) {
  // Without a seed the gate's words differ from launch to launch: of three
  // launches' screenshots (equal but for the words) not all are the same.
  std::string open = std::string("10 tap ") + kSettingButton + "\n";
  std::set<std::string> strips;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(run(open, "--frames 20 --screenshot " + (dir / "g.png").string() + "@18"), 0);
    strips.insert(slurp(dir / "g.png"));
  }
  EXPECT_GT(strips.size(), 1u);
  for (const char* language : {"English", "German", "Japanese"}) {
    fs::path shot = dir / (std::string("gate-") + language + ".png");
    ASSERT_EQ(run(open, std::string("--frames 20 --seed 1 --language ") + language +
                            " --screenshot " + shot.string() + "@18"),
              0)
        << trace;
    EXPECT_GT(fs::file_size(shot), 10000u);
  }
}

}  // namespace
}  // namespace pb::test
