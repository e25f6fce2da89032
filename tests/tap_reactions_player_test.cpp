// The farm played end to end by the player binary, headless: scripted taps on
// each kind of figure, checked through the trace and a screenshot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

using pb::test::slurp;

// Each step moves the earlier bytes up by eight bits: 00 00 02 D0 gives 2, then 2 * 256 + 208 =
// 720. The cast is needed where char is signed, since D0 would otherwise widen to a negative
// number and fill the high bits. The caller must make sure that four bytes exist from the given
// offset.
std::uint32_t bigEndian(const std::string& s, size_t at) {
  std::uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

TEST(TapReactionsPlayer, EveryKindOfFigureAnswersItsTapOnTheFarm) {
  const pb::test::TempDir dir("pb-taps");
  // The unnamed stream is closed at the end of the statement, so the player reads a complete
  // script. Each line gives the frame, the action and the object.
  std::ofstream(dir / "input.txt") << "# one tap on each kind of figure\n"
                                      "10 tap Cow\n"
                                      "40 tap Horse\n"
                                      "70 tap Rooster\n"
                                      "100 tap Goat\n"
                                      "300 tap Sunflower\n"
                                      "330 tap Pumpkin\n"
                                      "360 tap Hen\n"
                                      "390 tap AppleTree\n"
                                      "420 tap AppleTree\n";  // inside its respawn time
  // The trace is read from the error stream, hence the redirect. The screenshot is taken at frame
  // 440, after the last tap and before the run ends at 460.
  const std::string cmd = std::string(PB_PLAYER) + " --headless --scene Farm --frames 460 --trace" +
                          " --prefs " + (dir / "prefs").string() + " --input " +
                          (dir / "input.txt").string() + " --screenshot " +
                          (dir / "farm.png").string() + "@440 2>" + (dir / "err").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(dir / "err");
  const std::string trace = slurp(dir / "err");
  // The added line break pins the end of the match, so "copy templates/Egg Egg" cannot be
  // satisfied by a longer name that merely starts that way.
  auto has = [&](const std::string& line) { return trace.find(line + "\n") != std::string::npos; };

  // Taps land when the finger lifts, two frames after it went down; a touch-down
  // starts the sprite figures at once.
  EXPECT_TRUE(has("trace 10 anim Cow moo")) << trace;
  // The frame numbers tell the two kinds apart: the cow answers at 10, the frame of its
  // touch-down, whereas the rooster, touched at 70, answers at 72.
  EXPECT_TRUE(has("trace 10 sound Cow sounds/cow.ogg"));
  EXPECT_TRUE(has("trace 40 anim Horse rear"));
  EXPECT_TRUE(has("trace 40 sound Horse sounds/horse.ogg"));
  EXPECT_TRUE(has("trace 0 anim Rooster wake"));
  EXPECT_TRUE(has("trace 72 anim Rooster crow"));
  EXPECT_TRUE(has("trace 72 sound Rooster sounds/rooster.ogg"));
  EXPECT_TRUE(has("trace 102 anim Goat hop"));
  EXPECT_TRUE(has("trace 102 sound Goat sounds/goat.ogg"));
  EXPECT_TRUE(has("trace 300 sound Sunflower sounds/boing.ogg"));
  EXPECT_TRUE(has("trace 330 sound Pumpkin sounds/chime.ogg"));
  EXPECT_TRUE(has("trace 360 anim Hen peck"));
  // The hen reacts twice to one touch: it pecks at 360 when the finger lands, and the egg follows
  // at 362 when it lifts.
  EXPECT_TRUE(has("trace 362 copy templates/Egg Egg"));
  EXPECT_TRUE(has("trace 362 sound Egg sounds/egg.ogg"));
  EXPECT_TRUE(has("trace 392 copy templates/Apple Apple"));
  EXPECT_FALSE(has("trace 422 copy templates/Apple Apple")) << "the tree waits its respawn time";
  EXPECT_TRUE(trace.find("anim Rooster proud\n") != std::string::npos) << "the egg is there";

  const std::string png = slurp(dir / "farm.png");
  // The header fields read below end at byte 24, with the width at 16 and the height at 20.
  // Stopping here on a shorter file keeps those reads inside the string.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(bigEndian(png, 16), 1280u);
  EXPECT_EQ(bigEndian(png, 20), 720u);
  fs::remove_all(dir);
}

}  // namespace
