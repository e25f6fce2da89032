// The parents' sound and voice switches: every source obeys them at once,
// and they outlive the launch.
#include "platform/audio/sound_switch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "parent_area/sound_setting_button.h"
#include "platform/audio/sound_source.h"
#include "platform/ui/ui_sprite.h"
#include "scene_fixture.h"
#include "temp_dir.h"

namespace pb::test {
namespace {

// The two switches differ on purpose: SoundSwitch names an icon and its two pictures, while
// VoiceSwitch has none and so can be pressed without a sprite to repaint. Cow plays as an ordinary
// sound and Name as a voice, which gives each switch one source to silence.
const char* kScene = R"({"objects": [
  {"name": "Cow", "components": [{"kind": "SoundSource", "clip": "sounds/cow.ogg"}]},
  {"name": "Name", "components": [{"kind": "SoundSource", "clip": "sounds/chime.ogg", "voice": true}]},
  {"name": "SoundSwitch", "components": [{"kind": "SoundSettingButton", "icon": "SoundSwitch/Icon",
     "OnPicture": "on", "OffPicture": "off"}],
   "children": [{"name": "Icon", "components": [{"kind": "UISprite"}]}]},
  {"name": "VoiceSwitch", "components": [{"kind": "SoundSettingButton", "voice": true}]}]})";

class SoundSwitches : public ::testing::Test {
 protected:
  // Declared before prefs, because members are initialised in order and prefs is built from this
  // folder's path.
  TempDir tmp_{"pb-sound-switch"};
  std::filesystem::path prefs = tmp_ / "prefs";
};

TEST_F(SoundSwitches, ASwitchedOffKindIsNeitherHeardNorTracedButKeepsItsTiming) {
  TestScene s({.prefs = prefs});
  s.loadJson(kScene);
  s.frame();
  auto& cow = s.component<SoundSource>("Cow");
  auto& name = s.component<SoundSource>("Name");
  EXPECT_EQ(s.component<UISprite>("SoundSwitch/Icon").picture, "on");
  s.component<SoundSettingButton>("SoundSwitch").Toggle();
  EXPECT_EQ(s.component<UISprite>("SoundSwitch/Icon").picture, "off");
  s.clearTrace();
  cow.play();
  cow.playOneShot("sounds/pop.ogg");
  name.play();
  // Three plays were asked for, the cow's clip, its one-shot and the name, and only the name may
  // reach the trace.
  EXPECT_EQ(s.traced("sound"), 1);
  EXPECT_EQ(s.traced("sound", "Name sounds/chime.ogg"), 1);
  EXPECT_TRUE(cow.isPlaying()) << "the game keeps the clip's time";
  // The extra 0.05 s keeps rounding to whole frames from leaving the clip a moment short of its
  // end.
  s.seconds(cow.clipLength() + 0.05);
  EXPECT_FALSE(cow.isPlaying());

  s.component<SoundSettingButton>("VoiceSwitch").Toggle();
  s.clearTrace();
  name.play();
  EXPECT_EQ(s.traced("sound"), 0);
  // Sound comes back on while voice stays off, so the cow is heard again and the two settings are
  // shown not to move together.
  s.component<SoundSettingButton>("SoundSwitch").Toggle();
  cow.play();
  EXPECT_EQ(s.traced("sound", "Cow sounds/cow.ogg"), 1);
}

TEST_F(SoundSwitches, TheSettingsOutliveTheLaunch) {
  {
    // The inner block ends the first scene before the second one opens the same prefs folder, as a
    // relaunch would.
    TestScene s({.prefs = prefs});
    s.loadJson(kScene);
    s.frame();
    s.component<SoundSettingButton>("SoundSwitch").Toggle();
  }
  TestScene s({.prefs = prefs});
  s.loadJson(kScene);
  s.frame();
  EXPECT_FALSE(s.engine().service<SoundSwitch>().soundOn());
  EXPECT_TRUE(s.engine().service<SoundSwitch>().voiceOn());
  EXPECT_EQ(s.component<UISprite>("SoundSwitch/Icon").picture, "off");
  s.clearTrace();
  s.component<SoundSource>("Cow").play();
  EXPECT_EQ(s.traced("sound"), 0);
}

}  // namespace
}  // namespace pb::test
