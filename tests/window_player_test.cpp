// Windowed runs of the player under SDL's dummy video driver, with events
// pushed through SDL's event queue between frames.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/player.h"
#include "app/scripted_input.h"
#include "app/window_clock.h"
#include "platform/core/engine.h"
#include "platform/ui/screen_point.h"
#include "refusing_port.h"
#include "temp_dir.h"
#include "test_files.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

class WindowPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "content" / "scenes");
    std::ofstream(dir / "content" / "scenes" / "Still.json") << R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"kind": "Camera"}]}]})";
    std::ofstream(dir / "content" / "manifest.json") << R"({"scenes": ["Still"]})";
  }
  int play(std::vector<std::string> args, const PlayerHooks& hooks) {
    for (std::string a :
         {std::string("--promo-endpoint"), test::refusingEndpoint(), std::string("--content"),
          (dir / "content").string(), std::string("--prefs"),
          (dir / "prefs").string(), std::string("--fixed-dt"), std::string("0.0166")})
      args.push_back(a);
    return runPlayer(args, hooks);
  }
  static void pushKey(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&e);
  }
  pb::test::TempDir tmp_{"pb-window"};
  fs::path dir = tmp_.path();
};

TEST_F(WindowPlayer, ABackKeyPressBetweenTwoFramesIsHeldInTheNextOneAndAHeldKeyStaysHeld) {
  std::vector<long> held;
  PlayerHooks hooks;
  hooks.beforeEvents = [](long frame) {
    if (frame == 5) {  // a quick press: down and up before the frame runs
      pushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
      pushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    }
    if (frame == 10) pushKey(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK);
    if (frame == 15) pushKey(SDL_KEYUP, SDL_SCANCODE_AC_BACK);
  };
  hooks.afterFrame = [&](Engine& e) {
    if (e.input().backKeyDown) held.push_back(static_cast<long>(e.clock().frame));
  };
  ASSERT_EQ(play({"--scene", "Still", "--frames", "20"}, hooks), 0);
  EXPECT_EQ(held, (std::vector<long>{5, 10, 11, 12, 13, 14}));
}

// Standard error of one in-process run, for its trace lines.
class CaptureErr {
 public:
  CaptureErr() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CaptureErr() { std::cerr.rdbuf(old_); }
  std::string traceLines() const {
    std::string out, line;
    std::istringstream in(text_.str());
    while (std::getline(in, line)) {
      if (line.starts_with("trace ")) out += line + "\n";
    }
    return out;
  }

 private:
  std::stringstream text_;
  std::streambuf* old_;
};

using pb::test::slurp;

void pushMouse(Uint32 type, glm::vec2 p) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = static_cast<int>(p.x);
    e.motion.y = static_cast<int>(p.y);
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(p.x);
    e.button.y = static_cast<int>(p.y);
    e.button.clicks = 1;
  }
  SDL_PushEvent(&e);
}

// A clock that jumps to the time the window waits for when no event is
// queued: a windowed run plays at full speed, with the frame times and rests
// a real clock would give it on an idle machine.
class JumpingClock : public WindowClock {
 public:
  double now() override { return t_; }
  bool waitEvent(SDL_Event& e, double until) override {
    if (SDL_PollEvent(&e)) return true;
    t_ = std::max(t_, until);
    return false;
  }

 private:
  double t_ = 1000.0;
};

// A child's session in the real game: a drag along the menu, a tap on the
// farm's picture, taps on farm animals (the hen lays eggs by chance), and
// the back key to the menu. Recorded in the window at its own frame times
// (resting where the game rests), replayed headless.
TEST_F(WindowPlayer, ARecordedSessionReplaysHeadlessToTheSameDumpAndTrace) {
  Engine* game = nullptr;
  std::map<long, std::function<void()>> script;
  auto tap = [&](long frame, std::string path) {
    script[frame] = [&game, path] {
      std::string why;
      auto p = screenPointOfObject(*game, *game->findPath(path), why);
      ASSERT_TRUE(p) << path << ": " << why;
      pushMouse(SDL_MOUSEBUTTONDOWN, *p);
    };
    script[frame + 3] = [&game, path] {
      std::string why;
      pushMouse(SDL_MOUSEBUTTONUP, *screenPointOfObject(*game, *game->findPath(path), why));
    };
  };
  script[5] = [] { pushMouse(SDL_MOUSEBUTTONDOWN, {900, 400}); };
  for (long f = 6; f <= 16; ++f)
    script[f] = [f] { pushMouse(SDL_MOUSEMOTION, {900.0f - 30.0f * (f - 5), 400 + (f % 3)}); };
  script[17] = [] { pushMouse(SDL_MOUSEBUTTONUP, {570, 400}); };
  tap(70, "Levels/Farm");
  for (long f : {130, 150, 170, 190}) tap(f, "Hen");
  tap(210, "Cow");
  tap(230, "AppleTree");
  script[250] = [] {
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    pushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  };
  JumpingClock clock;
  PlayerHooks hooks;
  hooks.afterFrame = [&](Engine& e) { game = &e; };
  hooks.beforeEvents = [&](long frame) {
    if (auto it = script.find(frame); it != script.end()) it->second();
  };
  hooks.clock = &clock;
  const fs::path recording = dir / "session.txt";
  std::string windowTrace, replayTrace;
  {
    CaptureErr err;
    ASSERT_EQ(
        runPlayer({"--promo-endpoint", test::refusingEndpoint(), "--frames", "280", "--trace", "--record", recording.string(), "--dump-scene",
                   (dir / "window.json").string(), "--prefs", (dir / "prefs1").string()},
                  hooks),
        0);
    windowTrace = err.traceLines();
    // The window's own line about its first shown frame is no game event.
    if (auto at = windowTrace.find(" first-frame "); at != std::string::npos) {
      auto start = windowTrace.rfind('\n', at);
      start = start == std::string::npos ? 0 : start + 1;
      windowTrace.erase(start, windowTrace.find('\n', at) + 1 - start);
    }
  }
  {
    CaptureErr err;
    ASSERT_EQ(runPlayer({"--promo-endpoint", test::refusingEndpoint(), "--headless", "--trace", "--input", recording.string(), "--dump-scene",
                         (dir / "replay.json").string(), "--prefs", (dir / "prefs2").string()}),
              0);
    replayTrace = err.traceLines();
  }
  EXPECT_NE(windowTrace.find("scene-load Farm"), std::string::npos) << windowTrace;
  EXPECT_NE(windowTrace.find("scene-load MainMenu"), std::string::npos) << windowTrace;
  EXPECT_NE(windowTrace.find("sound Cow"), std::string::npos) << windowTrace;
  EXPECT_EQ(replayTrace, windowTrace);
  EXPECT_EQ(slurp(dir / "replay.json"), slurp(dir / "window.json"));
  const std::string text = slurp(recording);
  EXPECT_NE(text.find("\nseed "), std::string::npos);
  EXPECT_NE(text.find("\nlanguage "), std::string::npos) << "the replay speaks as the window did";
  EXPECT_NE(text.find("\n279 dt "), std::string::npos) << "every frame's time step";
  // The window rested where the game stood still, so the replay's frames
  // are not all alike either.
  double longest = 0.0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (auto at = line.find(" dt "); at != std::string::npos)
      longest = std::max(longest, std::stod(line.substr(at + 4)));
  EXPECT_GT(longest, 0.1) << text;

  // Killed half-way through writing a line: the rest still replays.
  const std::string cut = text.substr(0, text.size() / 2);
  std::ofstream(dir / "cut.txt") << cut;
  const long lastFrame = ScriptedInput::fromText(cut, "cut").lastTimedFrame();
  ASSERT_GT(lastFrame, 0);
  ASSERT_EQ(runPlayer({"--promo-endpoint", test::refusingEndpoint(), "--headless", "--input", (dir / "cut.txt").string(), "--dump-scene",
                       (dir / "cut.json").string(), "--prefs", (dir / "prefs3").string()}),
            0);
  EXPECT_NE(slurp(dir / "cut.json").find("\"frame\": " + std::to_string(lastFrame)),
            std::string::npos);
}

// A session killed while it wrote a line: the file replays up to its last
// whole line.
TEST(RecordingCut, ReplaysUpToItsLastWholeLine) {
  const std::string text =
      "# picturebook recording\nseed 42\nsize 800x600\nnow 2026-12-24 18:00:00\n"
      "0 dt 0.016\n1 down 0 100 200\n1 dt 0.017\n2 move 0 150 200\n2 dt 0.015\n"
      "3 up 0\n3 back\n3 dt 0.0166\n";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    const std::string part = text.substr(0, cut);
    ScriptedInput s;
    ASSERT_NO_THROW(s = ScriptedInput::fromText(part, "cut.txt")) << cut;
    // The frames whose dt line is whole.
    long last = -1;
    for (long f = 0; f <= 3; ++f)
      if (part.find(std::to_string(f) + " dt ") != std::string::npos &&
          part.find('\n', part.find(std::to_string(f) + " dt ")) != std::string::npos)
        last = f;
    EXPECT_EQ(s.lastTimedFrame(), last) << cut;
  }
}

}  // namespace
}  // namespace pb
