// Windowed runs of the player under SDL's dummy video driver, with events
// pushed through SDL's event queue between frames.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/player.h"
#include "platform/engine.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

class WindowPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("pb-window-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "content" / "scenes");
    std::ofstream(dir / "content" / "scenes" / "Still.json") << R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"kind": "Camera"}]}]})";
    std::ofstream(dir / "content" / "manifest.json") << R"({"scenes": ["Still"]})";
  }
  void TearDown() override { fs::remove_all(dir); }

  int play(std::vector<std::string> args, const PlayerHooks& hooks) {
    for (std::string a :
         {std::string("--content"), (dir / "content").string(), std::string("--prefs"),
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
  fs::path dir;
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

}  // namespace
}  // namespace pb
