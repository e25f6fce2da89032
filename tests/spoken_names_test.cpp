// The farm's animals call first and then say their name, in the child's
// language, and the parents' voice switch silences the name alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/sound_source.h"
#include "platform/audio/sound_switch.h"
#include "scene_fixture.h"
#include "temp_dir.h"

namespace pb::test {
namespace {

// Gives an empty string when the file cannot be opened, so a caller comparing two files must first
// check that both hold something.
std::string bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frames of the sound lines that hold `text`.
std::vector<long> soundFrames(const TestScene& s, std::string_view text) {
  std::vector<long> out;
  // A line such as "trace 10 sound Cow sounds/cow.ogg" yields 10: stol starts after the first
  // space and stops at the next one.
  for (const auto& line : s.trace())
    if (line.find(" sound ") != std::string::npos && line.find(text) != std::string::npos)
      out.push_back(std::stol(line.substr(line.find(' ') + 1)));
  return out;
}

// A tap on the cow, then time for its moo and its name.
void tapCowAndListen(TestScene& s) {
  // Clearing first makes the counts that follow belong to this tap alone, so the helper can be
  // called several times on one scene.
  s.clearTrace();
  s.tapObject("Cow");
  s.seconds(4.0);
}

// Three taps on one scene, with both switches on, then only voice off, then only sound off. Each
// switch must remove its own line from the trace and leave the other.
TEST(SpokenNames, ATapOnTheCowMoosThenNamesItAndTheVoiceSwitchSilencesOnlyTheName) {
  TestScene s;
  s.load("Farm");
  s.frames(2);
  tapCowAndListen(s);
  ASSERT_EQ(s.traced("sound", "Cow sounds/cow.ogg"), 1);
  EXPECT_EQ(s.traced("sound", "Cow sounds/names/en/cow.ogg"), 1);
  // The name comes once the moo has ended.
  const double moo = s.component<SoundSource>("Cow").clipLength();
  // A clip length of zero or nearly so would let the name start almost with the moo and still pass
  // the gap check below.
  ASSERT_GT(moo, 0.5);
  // The trace counts frames, so the expected wait in seconds is divided by the frame time, with
  // two frames of tolerance for rounding. Searching for "sounds/cow.ogg" does not pick up the
  // name, whose path has "names/en/" in between.
  EXPECT_NEAR(double(soundFrames(s, "names/en/cow.ogg")[0] - soundFrames(s, "sounds/cow.ogg")[0]),
              (moo + SoundSource::kNameGap) / s.dt(), 2.0);

  // With voice off the search uses the path up to "names/", so a name in another language would be
  // caught as well.
  s.engine().service<SoundSwitch>().setVoiceOn(false);
  tapCowAndListen(s);
  EXPECT_EQ(s.traced("sound", "Cow sounds/cow.ogg"), 1) << "the call is a sound, not a voice";
  EXPECT_TRUE(soundFrames(s, "Cow sounds/names/").empty());

  s.engine().service<SoundSwitch>().setVoiceOn(true);
  // The moo is now silent, yet the name must still come: it may not depend on the call having been
  // heard.
  s.engine().service<SoundSwitch>().setSoundOn(false);
  tapCowAndListen(s);
  EXPECT_EQ(s.traced("sound", "Cow sounds/cow.ogg"), 0);
  EXPECT_EQ(s.traced("sound", "Cow sounds/names/en/cow.ogg"), 1) << "the name still follows";
}

// Besides languages with clips of their own, the table holds two that fall back to English:
// Portuguese, and ChineseSimplified, which is not treated as Chinese here.
TEST(SpokenNames, TheNameIsInTheSystemLanguageAsLabelsAreAndTheCowsDiffersInGerman) {
  struct Case {
    const char* language;
    const char* clip;
  };
  for (Case c : {Case{"English", "sounds/names/en/cow.ogg"},
                 {"German", "sounds/names/de/cow.ogg"},
                 {"Japanese", "sounds/names/ja/cow.ogg"},
                 {"Chinese", "sounds/names/zh/cow.ogg"},
                 {"ChineseSimplified", "sounds/names/en/cow.ogg"},
                 {"Portuguese", "sounds/names/en/cow.ogg"}}) {
    TestScene s;
    // Set before the scene loads, so that a component reading the language as early as loading
    // already finds it.
    s.engine().app().systemLanguage = c.language;
    s.load("Farm");
    s.frames(2);
    tapCowAndListen(s);
    EXPECT_EQ(s.traced("sound", std::string("Cow ") + c.clip), 1) << c.language;
  }
  // Picking the right path proves little if both paths hold the same recording, so the files
  // themselves are compared. The emptiness checks matter because one unreadable file would also
  // count as different.
  const std::filesystem::path names = std::filesystem::path(PB_CONTENT_DIR) / "sounds/names";
  const std::string english = bytesOf(names / "en/cow.ogg"), german = bytesOf(names / "de/cow.ogg");
  ASSERT_FALSE(english.empty());
  ASSERT_FALSE(german.empty());
  EXPECT_NE(english, german);
}

TEST(SpokenNames, TheHerdAnswersTheDogWithCallsAndNoNames) {
  TestScene s;
  s.load("Farm");
  s.frames(2);
  s.clearTrace();
  s.tapObject("Dog");
  // Long enough for the dog's call and name and for the herd's answer. The cow's calls are checked
  // with a lower bound, since only their presence matters here.
  s.seconds(8.0);
  EXPECT_EQ(s.traced("sound", "Dog sounds/names/en/dog.ogg"), 1) << "the tapped dog names itself";
  EXPECT_GE(s.traced("sound", "Cow sounds/cow.ogg"), 1);
  EXPECT_TRUE(soundFrames(s, "Cow sounds/names/").empty());
}

#ifdef PB_VOICE_CLIPS_TOOL  // builds that carry the tool (not the browser's)
// The build's check: a name missing in one language stops the build and says
// where and in which language.
TEST(SpokenNames, AVoiceClipMissingForALanguageFailsTheBuildNamingSceneObjectAndLanguage) {
  namespace fs = std::filesystem;
  const TempDir dir("pb-voice-clips");
  fs::create_directories(dir / "content/scenes");
  // The unnamed stream closes at the end of the statement, so the tool finds the whole scene on
  // disk. The {lang} in the second clip is what makes it need one file per language.
  std::ofstream(dir / "content/scenes/Meadow.json") << R"({"objects": [{"name": "Lamb",
    "components": [{"kind": "SoundSource", "clip": "sounds/baa.ogg"},
      {"kind": "SoundSource", "clip": "sounds/names/{lang}/lamb.ogg", "voice": true}]}]})";
  // Every language gets a four-byte stub, which is enough for the first check to succeed. Removing
  // one stub later is then the only difference between the two runs.
  for (const char* lang : {"en", "de", "fr", "es", "ru", "ja", "zh"}) {
    fs::create_directories(dir / "content/sounds/names" / lang);
    std::ofstream(dir / "content/sounds/names" / lang / "lamb.ogg") << "OggS";
  }
  // Each run redirects the error stream with a single ">", which empties the file first, so the
  // text compared at the end comes from the last run only.
  auto check = [&] {
    const std::string cmd = std::string(PB_PYTHON) + " " + PB_VOICE_CLIPS_TOOL + " " +
                            (dir / "content").string() + " " + (dir / "stamp").string() + " 2>" +
                            (dir / "err").string();
    return std::system(cmd.c_str());
  };
  EXPECT_EQ(check(), 0);
  EXPECT_TRUE(fs::exists(dir / "stamp"));

  fs::remove(dir / "content/sounds/names/ja/lamb.ogg");
  // The first run left a stamp. Without removing it, the check below could not tell a stamp
  // written by the failing run from the old one.
  fs::remove(dir / "stamp");
  EXPECT_NE(check(), 0);
  EXPECT_FALSE(fs::exists(dir / "stamp"));
  EXPECT_EQ(bytesOf(dir / "err"),
            "Meadow.json: Lamb: the voice clip sounds/names/{lang}/lamb.ogg has no Japanese clip "
            "(sounds/names/ja/lamb.ogg is missing)\n");
  fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace pb::test
