// The app's life on a tablet, driven by SDL's own application events pushed
// onto its queue: background, foreground, low memory; and the hints the game
// sets for Android.
#include "app/app_lifecycle.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/player.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/engine.h"
#include "platform/services/preferences.h"
#include "temp_dir.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

class AppLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Events left over from an earlier test would otherwise come out of the queue in send and be
    // handed to this test's lifecycle.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
  // Pushes an application event and hands what the queue gives back to the
  // lifecycle, as the window loop does.
  void send(AppLifecycle& life, Uint32 type) {
    SDL_Event e{};
    e.type = type;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    SDL_Event got;
    while (SDL_PollEvent(&got)) EXPECT_TRUE(life.handle(got)) << got.type;
  }
  // The value as the store file alone holds it, without its write-ahead log.
  int valueInStoreFile(const char* key) {
    // Only the main database file is copied. A value still waiting in the log beside the original
    // is absent from the copy, so the lookup finds an older value or none.
    fs::create_directories(dir / "copy");
    fs::copy_file(dir / "prefs" / "preferences.sqlite", dir / "copy" / "preferences.sqlite",
                  fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    // Stays -1 when the copy cannot be opened, the table is missing or the key has no row.
    int value = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open((dir / "copy" / "preferences.sqlite").c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT ival FROM prefs WHERE key = ?", -1, &st, nullptr) ==
            SQLITE_OK) {
      sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
  }
  // Declared before dir, which is initialised from it: members are built in the order they are
  // declared.
  pb::test::TempDir tmp_{"pb-lifecycle"};
  fs::path dir = tmp_.path();
};

TEST_F(AppLifecycleTest, BackgroundPausesAndSavesForegroundRedrawsLowMemoryReleases) {
  EngineConfig c = EngineConfig::quiet();
  c.prefsDir = dir / "prefs";
  Engine engine(c);
  int released = 0;
  // The key passed here is the one that removes the releaser at the end. The lambda refers to
  // released, which dies before engine, so it is taken off while the counter still lives.
  engine.addAssetReleaser(this, [&] { ++released; });
  AppLifecycle life(engine);
  engine.prefs().setInt("stars", 7);

  send(life, SDL_APP_WILLENTERBACKGROUND);
  send(life, SDL_APP_DIDENTERBACKGROUND);
  EXPECT_TRUE(life.inBackground());
  EXPECT_TRUE(engine.service<AudioMixer>().isPaused());
  EXPECT_EQ(valueInStoreFile("stars"), 7) << "saved into the store file itself";
  // Going to the background asks for no redraw; the request comes with the return to the front,
  // and taking it clears it.
  EXPECT_FALSE(life.takeRedraw());

  send(life, SDL_APP_LOWMEMORY);
  EXPECT_EQ(released, 1);

  send(life, SDL_APP_WILLENTERFOREGROUND);
  EXPECT_TRUE(life.inBackground()) << "still hidden until it is in front";
  send(life, SDL_APP_DIDENTERFOREGROUND);
  EXPECT_FALSE(life.inBackground());
  EXPECT_FALSE(engine.service<AudioMixer>().isPaused());
  EXPECT_TRUE(life.takeRedraw());
  EXPECT_FALSE(life.takeRedraw()) << "once";

  // An event that is not about the app's life must be reported as not handled.
  SDL_Event other{};
  other.type = SDL_MOUSEMOTION;
  EXPECT_FALSE(life.handle(other));
  engine.removeAssetReleasers(this);
}

// A windowed run under the dummy video driver: while the app is in the
// background no frame runs; back in front, the frames go on.
TEST_F(AppLifecycleTest, NoFrameRunsInTheBackgroundOfAWindowedRun) {
  fs::create_directories(dir / "content" / "scenes");
  std::ofstream(dir / "content" / "scenes" / "Still.json") << R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"kind": "Camera"}]}]})";
  std::ofstream(dir / "content" / "manifest.json") << R"({"scenes": ["Still"]})";
  int waitsInBackground = 0;
  std::vector<long> frames;
  PlayerHooks hooks;
  auto push = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  };
  bool sent = false;
  // At frame 3 the first call sends the app to the background. While the loop waits there the
  // frame number stays 3, so each further call counts one wait, and the third brings the app back.
  // Had frames gone on, the number would have moved past 3 and the count stayed 0.
  hooks.beforeEvents = [&](long frame) {
    if (frame != 3) return;
    if (!sent) {
      sent = true;
      push(SDL_APP_DIDENTERBACKGROUND);
    } else if (++waitsInBackground == 3) {
      push(SDL_APP_DIDENTERFOREGROUND);
    }
  };
  hooks.afterFrame = [&](Engine& e) { frames.push_back(long(e.clock().frame)); };
  std::vector<std::string> args = {"--scene",    "Still",
                                   "--frames",   "8",
                                   "--content",  (dir / "content").string(),
                                   "--prefs",    (dir / "prefs").string(),
                                   "--fixed-dt", "0.0166"};
  ASSERT_EQ(runPlayer(args, hooks), 0);
  EXPECT_EQ(waitsInBackground, 3) << "the loop waited in the background";
  // The numbers run on without a gap or repeat: frame 3 is put off by the wait, not skipped.
  EXPECT_EQ(frames, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// Both landscape directions are allowed, so the tablet may be turned round, and the trapped back
// button arrives as a key event instead of closing the game.
TEST(PlatformHints, LandscapeOnlyBackButtonTrappedNoScreenSaver) {
  setPlatformHints();
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_ORIENTATIONS), "LandscapeLeft LandscapeRight");
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON), "1");
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER), "0");
}

}  // namespace
}  // namespace pb
