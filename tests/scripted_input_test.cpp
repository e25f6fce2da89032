// Scripted input read from text: every line that cannot be played is refused
// with its line number, and events reach the touches in their frames.
#include "app/scripted_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/input_recorder.h"
#include "platform/core/engine.h"
#include "platform/core/input_state.h"
#include "platform/input/camera.h"
#include "platform/input/touch_tracker.h"
#include "platform/net/fake_http_transport.h"
#include "platform/net/http_client.h"
#include "platform/physics/collider.h"
#include "scene_fixture.h"
#include "temp_dir.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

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
      {"1 down 0 0x10 5", "'0x10' is not a number"},
      // The screen size, in the header as on the command line, mid-run
      // from one pixel: never past the offscreen picture's 8192 a side, and
      // never a number an int cannot hold.
      {"size 30000x30000", "a size must be whole pixels from 16 to 8192 a side"},
      {"size 100000x100000", "from 16 to 8192 a side, got '100000x100000'"},
      {"size 4294967296x1", "from 16 to 8192 a side"},
      {"size 2147483647x2147483647", "from 16 to 8192 a side"},
      {"size 15x800", "from 16 to 8192 a side"},
      {"size 800.5x600", "from 16 to 8192 a side"},
      {"size 800x", "expected a size <w>x<h>, got '800x'"},
      {"size 1e400x600", "'1e400' is not a finite number"},
      {"5 size 100000x100000", "a size must be whole pixels from 1 to 8192 a side"},
      {"5 size 0x600", "from 1 to 8192 a side"},
      {"5 size -4x600", "from 1 to 8192 a side"},
      // A frame's time step: as --fixed-dt, above 0 and at most a second.
      {"5 dt 1e5", "a frame time must be above 0 and at most 1 second, got '1e5'"},
      {"5 dt 1e300", "at most 1 second, got '1e300'"},
      {"5 dt 1.0000001", "at most 1 second"},
      {"5 dt 0", "above 0 and at most 1 second, got '0'"},
      {"5 dt -0.01", "above 0"},
      {"5 dt 5e-324", "'5e-324' is a denormal, too small to count as time"},
      {"5 dt 1e-400", "'1e-400' is too small to tell from 0"},
      {"5 dt nan", "'nan' is not a finite number"},
      {"seed 4294967296", "the seed must be a whole number from 0 to 4294967295"},
      {"seed -1", "the seed must be a whole number"},
      {"seed 1.5", "the seed must be a whole number"},
      {"now 2026-13-45 18:00:00", "'now 2026-13-45 18:00:00' is not a date-time"},
      {"1 down 0 10", "expected 'down|move <finger> <x> <y>'"},
      {"1 wiggle", "expected 'down|move"},
      {"1 late web", "or 'late web <url>'"},
      {"1 late net http://127.0.0.1/x", "expected 'late web <url>'"},
      {"1 late web http://127.0.0.1/x%2", "not a recorded web address (a cut %XX)"},
      {"1 late web http://127.0.0.1/x%zz", "not a recorded web address (a bad %XX)"},
      {"1", "missing event after the frame number"},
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

// The edges of every number a line holds, and the forms a script may write.
TEST(ScriptedInputTest, NumbersAtTheirLimitsAreTaken) {
  struct Case {
    const char* line;
    long lastFrame;
  };
  const Case cases[] = {
      {"2147483647 back", 2147483647},
      {"0 down 2147483647 -3.4e38 3.4e38", 0},
      {"1 tap 5e-324 -0", 3},
      {"1 tap +5 6", 3},
      {"7 dt 1", 7},
      {"7 dt 2.2250738585072014e-308", 7},
      {"7 size 1x8192", 7},
      {"size 16x8192", -1},
      {"seed 4294967295", -1},
      {"now 2026-12-24 18:00:00", -1},
      {"12 late web http://127.0.0.1:8766/settings?x=1", 12},
  };
  for (auto& c : cases) {
    ScriptedInput s;
    ASSERT_NO_THROW(s = ScriptedInput::fromText(std::string(c.line) + "\n", "t")) << c.line;
    EXPECT_EQ(s.lastFrame(), c.lastFrame) << c.line;
  }
}

// A file saved by an editor that puts a byte-order mark first: the mark is
// no part of the first line, a recording's or a hand-written script's.
TEST(ScriptedInputTest, ALeadingByteOrderMarkIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  auto recording = ScriptedInput::fromText(
      mark + kRecordingMark + "\nseed 7\nsize 800x600\n0 dt 0.5\n1 dt 0.25", "r.txt");
  EXPECT_EQ(recording.seed(), 7u);
  EXPECT_EQ(recording.screenSize(), glm::ivec2(800, 600));
  EXPECT_EQ(recording.lastTimedFrame(), 0) << "a recording's cut-off last line is left out";
  EXPECT_EQ(recording.frameTime(0), 0.5);
  auto script = ScriptedInput::fromText(mark + "4 back\n", "s.txt");
  EXPECT_EQ(script.lastFrame(), 4);
  auto seed = ScriptedInput::fromText(mark + "seed 9\n", "s.txt");
  EXPECT_EQ(seed.seed(), 9u);
}

// A script in frame order is played from its file as the frames come, one
// out of order is held sorted: both feed the same events to the same frames,
// and a frame passed over is never played later.
TEST(ScriptedInputTest, AScriptPlaysAlikeInFrameOrderAndOutOfIt) {
  Engine engine(EngineConfig::quiet());
  const std::vector<std::string> lines = {"1 down 0 5 5", "1 dt 0.5", "2 move 0 6 7",
                                          "2 size 640x480", "3 up 0", "3 tap 10 20",
                                          "4 back", "6 down 1 1 1", "8 up 1"};
  auto play = [&](ScriptedInput& s) {
    TouchTracker touches;
    std::vector<std::string> seen;
    for (long frame : {0L, 1L, 2L, 3L, 4L, 5L, 7L, 8L, 9L}) {
      if (auto dt = s.frameTime(frame)) seen.push_back(std::to_string(frame) + " dt");
      bool back = s.apply(frame, touches, engine);
      for (auto& t : touches.frame())
        seen.push_back(std::to_string(frame) + " " + std::to_string(t.fingerId) + " " +
                       std::to_string(int(t.phase)) + " " + std::to_string(int(t.position.x)));
      if (back) seen.push_back(std::to_string(frame) + " back");
      seen.push_back(std::to_string(engine.input().screenWidth));
    }
    return seen;
  };
  const test::TempDir dir("pb-script");
  const fs::path file = dir / "script.txt";
  std::string inOrder, reversed;
  for (auto& l : lines) inOrder += l + "\n";
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) reversed += *it + "\n";
  std::ofstream(file) << inOrder;
  auto streamed = ScriptedInput::fromFile(file);
  engine.input().screenWidth = 1280;
  auto fromFile = play(streamed);
  auto held = ScriptedInput::fromText(reversed, "t");
  engine.input().screenWidth = 1280;
  EXPECT_EQ(play(held), fromFile);
  EXPECT_NE(std::find(fromFile.begin(), fromFile.end(), "1 dt"), fromFile.end());
  EXPECT_NE(std::find(fromFile.begin(), fromFile.end(), "4 back"), fromFile.end());
  // Frame 6 was passed over: its finger never lands.
  for (auto& s : fromFile) EXPECT_EQ(s.find(" 1 0 "), std::string::npos) << s;
}

// A web address a recording names (the banner's come from its server) is
// read back exactly, whatever it holds, and never becomes lines of its own;
// played, it fails that request in its frame though its answer is there.
TEST(ScriptedInputTest, ALateWebAddressReadsBackExactlyAndFailsItsRequest) {
  const test::TempDir dir("pb-late");
  const fs::path file = dir / "recording.txt";
  for (const std::string url :
       {"http://127.0.0.1:9/a b", "http://127.0.0.1:9/x\n0 back", "http://127.0.0.1:9/#f",
        "http://127.0.0.1:9/%41%zz", "http://127.0.0.1:9/\xC3\xBC\t\r"}) {
    SCOPED_TRACE(url);
    {
      InputRecorder recorder(file, 1, {800, 600}, "2026-12-24 18:00:00", "English", "Farm");
      recorder.lateWeb(3, url);
      recorder.frameTime(3, 0.01);
    }
    auto script = ScriptedInput::fromFile(file);
    EXPECT_EQ(script.lastFrame(), 3);
    Engine engine(EngineConfig::quiet());
    auto fake = std::make_unique<FakeHttpTransport>();
    FakeHttpTransport::Answer answer;
    answer.body = "answer";
    fake->answer(url, answer);
    auto& http = engine.service<HttpClient>();
    http.setTransport(std::move(fake));
    http.setWaitEachPoll(true);
    auto request = http.get(url);
    TouchTracker touches;
    for (long frame = 0; frame < 3; ++frame) EXPECT_FALSE(script.apply(frame, touches, engine));
    script.apply(3, touches, engine);
    engine.step(1.0 / 60.0);
    ASSERT_TRUE(request->done());
    EXPECT_EQ(request->error(), "no answer within the frame");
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
