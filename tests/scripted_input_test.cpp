// Scripted input read from text: every line that cannot be played is refused
// with its line number, and events reach the touches in their frames.
#include "app/scripted_input.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/input_state.h"
#include "platform/input/camera.h"
#include "platform/input/touch_tracker.h"
#include "platform/physics/collider.h"
#include "scene_fixture.h"

namespace pb {
namespace {

TEST(ScriptedInputTest, NumbersAScriptCannotPlayAreRefusedWithTheLine) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"1 down 99999999999 10 10", "the finger must be a whole number from 0 to 2147483647"},
      {"4294967296 back", "the frame must be a whole number from 0 to 2147483647"},
      {"-1 back", "the frame must be a whole number"},
      {"1 up 2.5", "the finger must be a whole number"},
      {"1 tap nan 5", "'nan' is not a finite number"},
      {"1 move 0 inf 3", "'inf' is not a finite number"},
      {"1 down 0 1e39 3", "'1e39' is beyond the range of a coordinate"},
      {"1 tap 5 1e400", "'1e400' is not a finite number"},
  };
  for (auto& c : cases) {
    try {
      ScriptedInput::fromText(std::string("# first line\n") + c.line + "\n", "taps.txt");
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const InputError& e) {
      std::string what = e.what();
      EXPECT_EQ(what.rfind("taps.txt:2: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

// A recording names the language it was played in; a replay speaks it.
TEST(ScriptedInputTest, TheLanguageLineOfARecordingIsANameOfTheList) {
  struct Case {
    const char* line;
    const char* language;  // nullptr: refused
  };
  const Case cases[] = {
      {"language German", "German"},
      {"language chinesesimplified", "ChineseSimplified"},
      {"language Klingon", nullptr},
      {"language Unknown", nullptr},
  };
  for (auto& c : cases) {
    const std::string text = std::string(kRecordingMark) + "\n" + c.line + "\n0 dt 0.016\n";
    if (c.language) {
      EXPECT_EQ(ScriptedInput::fromText(text, "session.txt").language(), c.language) << c.line;
      continue;
    }
    try {
      ScriptedInput::fromText(text, "session.txt");
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const InputError& e) {
      EXPECT_NE(std::string(e.what()).find("session.txt:2: '"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("is not a system language"), std::string::npos);
    }
  }
  EXPECT_FALSE(ScriptedInput::fromText("0 tap 1 1\n", "t").language());
}

TEST(ScriptedInputTest, EventsReachTheirFramesAndTapsLiftTwoFramesLater) {
  Engine engine(EngineConfig::quiet());
  auto script = ScriptedInput::fromText("3 back\n1 tap 10 20\n1 down 0 5 5\n2 up 0\n", "t");
  TouchTracker touches;
  std::vector<std::string> seen;
  for (long frame = 0; frame <= script.lastFrame(); ++frame) {
    bool back = script.apply(frame, touches, engine);
    for (auto& t : touches.frame())
      if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Ended)
        seen.push_back(std::to_string(frame) + (t.phase == TouchPhase::Began ? " down " : " up ") +
                       std::to_string(t.fingerId));
    if (back) seen.push_back(std::to_string(frame) + " back");
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"1 down 100", "1 down 0", "2 up 0", "3 up 100", "3 back"}));
}

// A tap by path lands where the object is seen: the menu's buttons and a
// bare collider of a dialog through the UI camera, a level picture through
// the main camera; the same in a hand-written script and in a recording.
TEST(ScriptedInputTest, ATapByPathLandsWhereTheCameraThatDrawsTheObjectShowsIt) {
  test::TestScene s;
  s.load("MainMenu");
  s.frame();
  Camera* gui = Camera::withTag(s.engine(), kGuiCameraTag);
  ASSERT_TRUE(gui);
  auto seenBy = [&](Camera& camera, const char* path) {
    return camera.worldToScreenPoint(s.object(path).get<Collider>()->worldCenter());
  };
  const std::string header = std::string(kRecordingMark) + "\nseed 1\nsize 1280x720\n";
  struct Case {
    const char* path;
    glm::vec2 pixel;
  } cases[] = {{"GUI/SettingButton", seenBy(*gui, "GUI/SettingButton")},
               {"GUI/Settings/Rate/Button", seenBy(*gui, "GUI/Settings/Rate/Button")},
               {"Levels/Farm", seenBy(s.mainCamera(), "Levels/Farm")}};
  for (const auto& c : cases)
    for (const std::string& before : {std::string(), header}) {
      SCOPED_TRACE(std::string(c.path) + (before.empty() ? " (script)" : " (recording)"));
      auto script = ScriptedInput::fromText(before + "0 tap " + c.path + "\n", "t");
      TouchTracker touches;
      script.apply(0, touches, s.engine());
      auto frame = touches.frame();
      ASSERT_EQ(frame.size(), 1u);
      EXPECT_NEAR(frame[0].position.x, c.pixel.x, 0.01f);
      EXPECT_NEAR(frame[0].position.y, c.pixel.y, 0.01f);
      EXPECT_GT(c.pixel.x, 0.0f);
      EXPECT_LT(c.pixel.x, 1280.0f);
      EXPECT_GT(c.pixel.y, 0.0f);
      EXPECT_LT(c.pixel.y, 720.0f);
    }
  // Played as the player plays it, the tap on the settings button opens the gate.
  auto script = ScriptedInput::fromText("1 tap GUI/SettingButton\n", "t");
  TouchTracker touches;
  for (long f = 1; f < 5; ++f) {
    script.apply(f, touches, s.engine());
    s.engine().input().touches = touches.frame();
    s.engine().step(1.0 / 60.0);
  }
  EXPECT_TRUE(s.object("GUI/Gate").activeOwn());
}

}  // namespace
}  // namespace pb
