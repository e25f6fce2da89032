/*
 * Checks how sound clips are measured, played, stopped, paused and freed, without needing a real
 * sound device. The fixture writes short silent WAV files into a temporary content folder, so
 * their lengths are known and the scene's clock decides when a sound is over. The SoundSource
 * tests go through a scene object and read its state or the trace, while the mixer test calls
 * AudioMixer directly and looks into the silent device it handed over. There the order of steps
 * matters, since later checks rely on voices left playing by earlier ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "platform/assets/asset_source.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/clip_length.h"
#include "platform/audio/sound_source.h"
#include "scene_fixture.h"
#include "temp_dir.h"

namespace pb::test {
namespace {

// A silent 16-bit mono WAV of `seconds` at 8000 Hz.
void writeWav(const std::filesystem::path& file, double seconds) {
  std::uint32_t rate = 8000, samples = std::uint32_t(seconds * rate), bytes = samples * 2;
  auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<char*>(&v), 4); };
  auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<char*>(&v), 2); };
  std::ofstream o(file, std::ios::binary);
  o.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
  // samples. For 0.5 s that is 4000 samples, 8000 bytes, so 8036.
  u32(o, 36 + bytes);
  o.write("WAVEfmt ", 8);
  u32(o, 16);
  u16(o, 1);
  u16(o, 1);
  u32(o, rate);
  u32(o, rate * 2);
  u16(o, 2);
  u16(o, 16);
  o.write("data", 4);
  u32(o, bytes);
  std::string zeros(bytes, '\0');
  o.write(zeros.data(), bytes);
}

class SoundSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "sounds");
    writeWav(dir / "sounds" / "moo.wav", 0.5);
    writeWav(dir / "sounds" / "pop.wav", 0.1);
  }
  TempDir tmp_{"pb-audio"};
  std::filesystem::path dir = tmp_.path();
};

TEST_F(SoundSourceTest, IsPlayingFollowsTheClipLengthOnTheGameClock) {
  TestScene s({.content = dir, .dt = 0.1});
  s.loadJson(R"({"objects": [{"name": "Cow", "components": [
    {"kind": "SoundSource", "clip": "sounds/moo.wav"}]}]})");
  s.frame();
  auto& moo = s.component<SoundSource>("Cow");
  EXPECT_NEAR(moo.clipLength(), 0.5, 1e-9);
  EXPECT_FALSE(moo.isPlaying());
  moo.play();
  EXPECT_EQ(s.traced("sound", "Cow sounds/moo.wav"), 1);
  // Four steps are 0.4 s of the 0.5 s clip, and the fifth ends it.
  s.frames(4);
  EXPECT_TRUE(moo.isPlaying());
  s.frame();
  EXPECT_FALSE(moo.isPlaying());

  moo.play();
  s.frame();
  moo.stop();
  EXPECT_FALSE(moo.isPlaying());
}

TEST_F(SoundSourceTest, OneShotIsTracedAndLeavesTheOwnClipAlone) {
  TestScene s({.content = dir, .dt = 0.1});
  s.loadJson(R"({"objects": [{"name": "Cow", "components": [
    {"kind": "SoundSource", "clip": "sounds/moo.wav", "playOnStart": true}]}]})");
  s.frame();
  auto& moo = s.component<SoundSource>("Cow");
  EXPECT_TRUE(moo.isPlaying());
  moo.playOneShot("sounds/pop.wav");
  EXPECT_EQ(s.traced("sound", "Cow sounds/pop.wav"), 1);
  // Five steps are moo's own 0.5 s, so the one-shot has not prolonged it.
  s.frames(5);
  EXPECT_FALSE(moo.isPlaying());
}

TEST_F(SoundSourceTest, UnreadableClipCountsAsSilentAndShort) {
  std::ofstream(dir / "sounds" / "junk.ogg") << "not a sound";
  TestScene s({.content = dir});
  s.loadJson(R"({"objects": [{"name": "A", "components": [
    {"kind": "SoundSource", "clip": "sounds/junk.ogg"}]},
    {"name": "B", "components": [{"kind": "SoundSource", "clip": "sounds/missing.ogg"}]}]})");
  s.frame();
  for (auto* path : {"A", "B"}) {
    auto& src = s.component<SoundSource>(path);
    // With no readable length the clip counts as over the moment it starts.
    src.play();
    EXPECT_FALSE(src.isPlaying()) << path;
  }
}

// Every clip that cannot be read gives one line naming it; none is read
// without end and none is read from outside the content folder.
TEST_F(SoundSourceTest, EveryBadClipIsLoggedOnceAndNoReadIsUnbounded) {
  writeWav(dir / "sounds" / "cut.wav", 1.0);
  // Keeps the 44-byte header, which still promises 1 s, and 8000 of the 16000 sample bytes.
  std::filesystem::resize_file(dir / "sounds" / "cut.wav", 44 + 8000);
  std::ifstream ogg(std::filesystem::path(PB_CONTENT_DIR) / "sounds" / "click.ogg",
                    std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(ogg)), std::istreambuf_iterator<char>());
  std::ofstream(dir / "sounds" / "cut.ogg", std::ios::binary)
      << bytes.substr(0, bytes.size() - 100);
  // A link to a file that never ends: an unlimited read of it would not return.
  std::filesystem::create_symlink("/dev/zero", dir / "sounds" / "zero.ogg");
  std::filesystem::create_directories(dir / "sounds" / "folder.ogg");
  // A valid WAV, so its place beside the content folder is the one ground for refusing it. It lies
  // outside the temporary folder and is therefore removed by hand at the end.
  auto outsideFile = dir.parent_path() / (dir.filename().string() + "-outside.wav");
  writeWav(outsideFile, 0.5);
  std::string outside = "../" + outsideFile.filename().string();
  std::string absolute = (dir / "sounds" / "moo.wav").string();

  TestScene s({.content = dir});
  s.loadJson(R"({"objects": [{"name": "A", "components": [{"kind": "SoundSource"}]}]})");
  s.frame();
  auto& src = s.component<SoundSource>("A");
  for (const std::string& clip :
       {std::string("sounds/cut.wav"), std::string("sounds/cut.ogg"),
        std::string("sounds/zero.ogg"), std::string("sounds/folder.ogg"), outside, absolute}) {
    src.playOneShot(clip);
    src.playOneShot(clip);
    int lines = 0;
    for (auto& l : s.trace())
      if (l.find("log error sound clip cannot be read: " + clip + " (") != std::string::npos)
        ++lines;
    EXPECT_EQ(lines, 1) << clip;
  }
  std::filesystem::remove(outsideFile);
}

// The mixer's rules, seen on the silent device: what it loads, which voices
// it stops, what pausing and freeing do.
TEST_F(SoundSourceTest, TheMixerKeepsItsRulesOnTheSilentDevice) {
  std::ofstream(dir / "sounds" / "junk.ogg") << "not a sound";
  TestScene s({.content = dir});
  auto& mixer = s.engine().service<AudioMixer>();
  EXPECT_EQ(mixer.play("sounds/moo.wav", false, 1.0f), -1) << "silent until opened";
  EXPECT_FALSE(mixer.open());
  EXPECT_EQ(s.traced("log", "info no sound: no sound device"), 1);

  // The mixer takes ownership, so a reference is kept for looking inside; it is good as long as
  // the mixer keeps this device.
  auto owned = std::make_unique<SilentAudioDevice>();
  SilentAudioDevice& device = *owned;
  mixer.setDevice(std::move(owned));
  ASSERT_TRUE(mixer.open());
  EXPECT_TRUE(device.isOpen());
  EXPECT_FALSE(device.loaded("sounds/moo.wav")) << "clips load when first played";

  struct Case {
    float asked, given;
  };
  // The volume is held to the range 0 to 1: 1.5 is played at 1 and -0.5 at 0.
  for (Case c : {Case{0.5f, 0.5f}, Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}}) {
    int v = mixer.play("sounds/moo.wav", true, c.asked);
    ASSERT_GE(v, 0) << c.asked;
    EXPECT_EQ(device.voice(v).volume, c.given) << c.asked;
    EXPECT_TRUE(device.voice(v).loop);
    mixer.stop(v, "sounds/moo.wav");
    EXPECT_FALSE(device.playing(v)) << c.asked;
  }
  EXPECT_EQ(mixer.play("sounds/junk.ogg", false, 1.0f), -1);
  EXPECT_FALSE(device.loaded("sounds/junk.ogg")) << "a clip without a length never reaches it";

  // A voice is stopped only while it still plays the clip it was started for.
  int moo = mixer.play("sounds/moo.wav", false, 1.0f);
  // Ending moo frees its voice, and pop gets the same number. The late stop for moo then names a
  // voice that plays something else and must leave pop alone.
  device.finish(moo);
  int pop = mixer.play("sounds/pop.wav", false, 1.0f);
  EXPECT_EQ(pop, moo) << "the free voice is taken again";
  mixer.stop(moo, "sounds/moo.wav");
  EXPECT_TRUE(device.playing(pop, "sounds/pop.wav"));

  // Spoken lines and other sounds are stopped apart.
  int name = mixer.play("sounds/moo.wav", false, 1.0f, true);
  // The fourth argument of play marked that voice as a spoken line, so stopAll(true) ends it and
  // leaves pop, which stopAll(false) then ends.
  mixer.stopAll(true);
  EXPECT_FALSE(device.playing(name));
  EXPECT_TRUE(device.playing(pop));
  mixer.stopAll(false);
  EXPECT_FALSE(device.playing(pop));

  // Paused: the voices hold, and a clip started meanwhile waits too.
  int held = mixer.play("sounds/pop.wav", true, 1.0f);
  mixer.pause();
  int later = mixer.play("sounds/moo.wav", false, 1.0f);
  EXPECT_TRUE(device.voice(held).paused);
  EXPECT_TRUE(device.voice(later).paused);
  mixer.resume();
  EXPECT_FALSE(device.voice(held).paused);
  EXPECT_FALSE(device.voice(later).paused);

  // Freeing lets go of the clips no voice plays.
  mixer.stop(later, "sounds/moo.wav");
  // With later stopped, nothing plays moo, so its clip goes; held still loops pop, so that one
  // stays loaded.
  s.engine().releaseUnusedAssets();
  EXPECT_FALSE(device.loaded("sounds/moo.wav"));
  EXPECT_TRUE(device.loaded("sounds/pop.wav"));
  EXPECT_TRUE(device.playing(held, "sounds/pop.wav"));

  // Closing drops even a clip in use, and play answers -1 again as it did before opening.
  mixer.close();
  EXPECT_FALSE(device.isOpen());
  EXPECT_FALSE(device.loaded("sounds/pop.wav"));
  EXPECT_EQ(mixer.play("sounds/pop.wav", false, 1.0f), -1);
}

TEST(ClipLength, ReadsTheGamesOggSounds) {
  auto len = readClipLength(AssetSource(PB_CONTENT_DIR), "sounds/click.ogg");
  ASSERT_TRUE(len.has_value());
  // Wide bounds, 10 ms to 1 s, rule out an empty or absurd length without tying the test to the
  // exact sound.
  EXPECT_GT(*len, 0.01);
  EXPECT_LT(*len, 1.0);
}

}  // namespace
}  // namespace pb::test
