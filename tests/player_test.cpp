// End-to-end runs of the player binary, headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/scripted_input.h"
#include "platform/input/touch_tracker.h"
#include "refusing_port.h"
#include "scene_fixture.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class PlayerTest : public ::testing::Test {
 protected:
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  Outcome player(const std::string& args) {
    std::string cmd = std::string(PB_PLAYER) + " --promo-endpoint " + pb::test::refusingEndpoint() +
                      " --prefs " + (dir / "prefs").string() + " " + args +
                      " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    int status = std::system(cmd.c_str());
    return {WEXITSTATUS(status), slurp(dir / "out"), slurp(dir / "err")};
  }
  fs::path write(const std::string& name, const std::string& text) {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name) << text;
    return dir / name;
  }
  pb::test::TempDir tmp_{"pb-player"};
  fs::path dir = tmp_.path();
};

TEST_F(PlayerTest, HelpAndBadOptions) {
  Outcome help = player("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* opt :
       {"--scene", "--content", "--headless", "--frames", "--fixed-dt", "--size", "--input",
        "--screenshot", "--dump-scene", "--prefs", "--platform", "--language", "--seed", "--trace",
        "--no-quit"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  Outcome bad = player("--headless --size 12by9");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("--size"), std::string::npos);
  EXPECT_EQ(player("--platform windows").code, 2);
  Outcome language = player("--language Klingon");
  EXPECT_EQ(language.code, 2);
  EXPECT_NE(language.err.find("--language: 'Klingon'"), std::string::npos) << language.err;
  EXPECT_EQ(player("--seed -3").code, 2);
  Outcome window = player("--no-quit --frames 3");
  EXPECT_EQ(window.code, 2);
  EXPECT_NE(window.err.find("--no-quit is for headless runs"), std::string::npos) << window.err;
}

TEST_F(PlayerTest, ABadSceneFileStopsThePlayerWithTheLoadersMessage) {
  write("content/manifest.json", R"({"scenes": ["Broken"]})");
  write("content/scenes/Broken.json",
        R"({"objects": [{"name": "a", "components": [{"kind": "Nope"}]}]})");
  Outcome r =
      player("--headless --frames 3 --content " + (dir / "content").string() + " --scene broken");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Broken.json: object 'a': component 'Nope': unknown component kind"),
            std::string::npos)
      << r.err;
}

TEST_F(PlayerTest, BackKeyInALevelReturnsToTheMenuInTraceAndDump) {
  auto input = write("input.txt", "# hold the back key for two frames\n5 back\n6 back\n");
  Outcome r = player("--headless --scene Farm --frames 10 --trace --input " + input.string() +
                     " --dump-scene " + (dir / "dump.json").string());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("trace 0 scene-load Farm\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("trace 5 scene-load MainMenu\n"), std::string::npos) << r.err;
  auto dump = nlohmann::json::parse(slurp(dir / "dump.json"));
  EXPECT_EQ(dump["scene"], "MainMenu");
  EXPECT_EQ(dump["frame"], 9);
  bool camera = false;
  for (auto& o : dump["objects"]) camera |= o["path"] == "Main Camera";
  EXPECT_TRUE(camera);
}

// The back key in the main menu ends the game: a headless run ends in that
// frame, unless --no-quit keeps it going to its last frame in the menu (each
// frame the key is down traced as a quit).
TEST_F(PlayerTest, TheBackKeyInTheMenuEndsARunUnlessItMustPlayOn) {
  auto input = write("input.txt", "5 back\n6 back\n40 back\n");
  struct Case {
    const char* option;
    int lastFrame;
    int quits;
  };
  for (const Case& c : {Case{"", 5, 1}, Case{"--no-quit", 59, 3}}) {
    Outcome r = player("--headless --scene MainMenu --frames 60 --trace " + std::string(c.option) +
                       " --input " + input.string() + " --dump-scene " + (dir / "dump.json").string());
    ASSERT_EQ(r.code, 0) << c.option << "\n" << r.err;
    auto dump = nlohmann::json::parse(slurp(dir / "dump.json"));
    EXPECT_EQ(dump["scene"], "MainMenu") << c.option;
    EXPECT_EQ(dump["frame"], c.lastFrame) << c.option;
    int quits = 0;
    for (size_t at = r.err.find(" quit\n"); at != std::string::npos; at = r.err.find(" quit\n", at + 1))
      ++quits;
    EXPECT_EQ(quits, c.quits) << c.option << "\n" << r.err;
  }
}

// In a window (SDL's dummy video here) the first shown frame is traced with
// the renderer chosen: without a graphics device, SDL's software renderer.
TEST_F(PlayerTest, AWindowTracesItsFirstFrameAndItsRenderer) {
  Outcome r = player("--scene Farm --frames 20 --trace");
  EXPECT_EQ(r.code, 0) << r.err;
  auto at = r.err.find("trace 0 first-frame software ");
  ASSERT_NE(at, std::string::npos) << r.err;
  std::string rest = r.err.substr(at + 29, r.err.find('\n', at) - at - 29);
  EXPECT_TRUE(rest.size() > 2 && rest.ends_with("ms") &&
              rest.find_first_not_of("0123456789") == rest.size() - 2)
      << rest;
}

// A run without a window has its own devices: it needs none of SDL's
// drivers (asking for ones that do not exist changes nothing) and speaks
// English whatever the machine's locale, unless told otherwise or replaying
// a recording made in another language; a window takes the system's.
TEST_F(PlayerTest, AHeadlessRunNeedsNoSdlDriverAndSpeaksEnglishUnlessTold) {
  const std::string taps = "20 tap Dog\n";
  const std::string recorded = std::string(pb::kRecordingMark) + "\nlanguage German\n" + taps;
  const std::string german = "env -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8 LANGUAGE=de ";
  const std::string noDrivers =
      "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=nonexistent SDL_AUDIODRIVER=nonexistent ";
  struct Case {
    std::string env, args, script, name;
  };
  const Case cases[] = {
      {german + noDrivers, "--headless", taps, "sounds/names/en/dog.ogg"},
      {german + noDrivers, "--headless --language German", taps, "sounds/names/de/dog.ogg"},
      {noDrivers, "--headless", recorded, "sounds/names/de/dog.ogg"},
      {noDrivers, "--headless --language French", recorded, "sounds/names/fr/dog.ogg"},
      {german, "", taps, "sounds/names/de/dog.ogg"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.env + c.args + "\n" + c.script);
    fs::remove(dir / "shot.png");
    auto input = write("input.txt", c.script);
    std::string cmd = c.env + PB_PLAYER + " --promo-endpoint " + pb::test::refusingEndpoint() +
                      " --prefs " + (dir / "prefs").string() + " " + c.args +
                      " --scene Farm --frames 70 --fixed-dt 0.0166 --trace --input " +
                      input.string() + " --screenshot " + (dir / "shot.png").string() + "@60 2>" +
                      (dir / "err").string();
    int status = std::system(cmd.c_str());
    std::string err = slurp(dir / "err");
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
    EXPECT_NE(err.find(" sound Dog " + c.name + "\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("no sound"), std::string::npos) << err;
  }
}

TEST_F(PlayerTest, BadScriptedInputNamesItsLine) {
  auto input = write("input.txt", "1 down 0 10 10\n2 wiggle\n");
  Outcome r = player("--headless --frames 5 --input " + input.string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("input.txt:2:"), std::string::npos) << r.err;
}

// A tap on an object whose names hold spaces: two words after "tap" are a
// screen point only when both are numbers.
TEST(ScriptedTaps, APathWithSpacesIsAnObjectNotAPoint) {
  pb::test::TestScene s;
  s.loadJson(pb::test::sceneWithCamera(R"({"name": "GUI Root", "children": [{"name": "Back",
      "position": [2, 1, 0], "components": [{"kind": "BoxCollider"}]}]})"));
  auto script = pb::ScriptedInput::fromText("3 tap GUI Root/Back\n4 tap 10 20\n", "taps.txt");
  pb::TouchTracker fingers;
  script.apply(3, fingers, s.engine());
  script.apply(4, fingers, s.engine());
  auto touches = fingers.frame();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].position, s.screenPointOf("GUI Root/Back"));
  EXPECT_EQ(touches[1].position, glm::vec2(10, 20));
}

// A run that cannot do what it was asked says so and fails; it never ends
// in a silent success.
TEST_F(PlayerTest, WhatARunCannotDoEndsItWithAClearErrorAndANonZeroCode) {
  fs::create_directories(dir / "folder");
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"--input " + (dir / "folder").string(), 1, "folder: cannot be read (not a file)"},
      {"--dump-scene /dev/full", 1, "cannot write /dev/full: No space left on device"},
      {"--dump-scene " + (dir / "no" / "such" / "dump.json").string(), 1, "cannot write"},
      {"--screenshot " + (dir / "late.png").string() + "@10", 1,
       "frame 10 was never reached (the run ended at frame 2)"},
      {"--screenshot " + (dir / "early.png").string() + "@-1", 2, "the frame must be 0 or more"},
      {"--size 9000x9000", 2, "out of range (16 to 8192 pixels a side)"},
      // The write's own reason, not one an earlier call left behind.
      {"--screenshot /proc/nope/x.png@1", 1,
       "cannot write /proc/nope/x.png: No such file or directory\n"},
  };
  for (auto& c : cases) {
    Outcome r = player("--headless --frames 3 " + c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
}

// Without --frames a run plays what its script and screenshots need, up to
// a bound: further on it must be asked for.
TEST_F(PlayerTest, ARunWithoutFramesIsBounded) {
  struct Case {
    std::string script;
    std::string args;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"2147483647 back\n", "", 1,
       "frame 2147483647 is past the 1000000 frames a run plays without --frames; give --frames "
       "2147483648 to play it"},
      {"999999 tap 5 5\n", "", 1, "frame 1000001 is past the 1000000 frames"},
      {"# picturebook recording\n1000000 dt 0.1\n", "", 1, "frame 1000000 is past"},
      {"", "--screenshot " + (dir / "far.png").string() + "@1000000", 2,
       "frame 1000000 is past the 1000000 frames a run plays without --frames; give --frames "
       "1000001 to reach it"},
  };
  for (auto& c : cases) {
    auto input = write("input.txt", c.script);
    Outcome r = player("--headless --input " + input.string() + " " + c.args);
    EXPECT_EQ(r.code, c.code) << c.script << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << c.args << "\n" << r.err;
  }
  EXPECT_NE(player("--help").out.find("at most\n                           1000000"),
            std::string::npos);
}

// A window asked for where there is no display: SDL would draw into memory
// and the run would go on unseen. The player says so, says how to run
// headless, and ends with code 1.
TEST_F(PlayerTest, AWindowWithoutADisplayToOpenOnEndsWithAPlainMessage) {
  for (const char* display : {"", "DISPLAY=:79 "}) {
    SCOPED_TRACE(display);
    std::string cmd = std::string("env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY ") +
                      display + PB_PLAYER + " --promo-endpoint " + pb::test::refusingEndpoint() +
                      " --prefs " + (dir / "prefs").string() +
                      " --frames 30 2>" + (dir / "err").string();
    int status = std::system(cmd.c_str());
    std::string err = slurp(dir / "err");
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_NE(err.find("picturebook: no display found"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  }
}

// A session without a message bus: the window starts none of its own. (The
// bus library would start one by forking the game, threads and all, to run
// `dbus-launch` from the PATH; here that is a stand-in that leaves a mark.)
TEST_F(PlayerTest, AWindowInASessionWithoutAMessageBusStartsNone) {
  const fs::path bin = dir / "bin", mark = dir / "launched";
  write("bin/dbus-launch", "#!/bin/sh\ntouch " + mark.string() + "\nexit 1\n");
  fs::permissions(bin / "dbus-launch", fs::perms::owner_all);
  std::string cmd = "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS "
                    "-u XDG_RUNTIME_DIR DISPLAY=:79 PATH=" + bin.string() + ":/usr/bin:/bin " +
                    PB_PLAYER + " --promo-endpoint " + pb::test::refusingEndpoint() +
                    " --prefs " + (dir / "prefs").string() + " --frames 30 2>" +
                    (dir / "err").string();
  int status = std::system(cmd.c_str());
  std::string err = slurp(dir / "err");
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  EXPECT_NE(err.find("picturebook: no display found"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(mark)) << "the window ran dbus-launch";
}

}  // namespace
