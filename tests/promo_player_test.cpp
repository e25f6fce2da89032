// End-to-end: the player's main menu against the local promo server. The
// first start fetches the banner settings and picture; the second shows the
// new-game button, its dialog with the picture, and opens the Android link
// behind the parental gate.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "parent_area/parent_check.h"
#include "platform/assets/picture_codec.h"
#include "platform/services/random.h"
#include "temp_dir.h"
#include "test_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using pb::test::slurp;

// tools/promo-server on a free port, stopped when this goes.
class PromoServer {
 public:
  PromoServer() {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string root = std::string(PB_CONTENT_DIR) + "/promo";
    const char* argv[] = {PB_PROMO_SERVER, "--port", "0", "--root", root.c_str(), nullptr};
    if (posix_spawn(&pid_, PB_PROMO_SERVER, &actions, nullptr, const_cast<char**>(argv), environ) !=
        0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') origin_ += c;
    ::close(out[0]);
  }
  ~PromoServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& origin() const { return origin_; }

 private:
  pid_t pid_ = -1;
  std::string origin_;
};

class PromoPlayerTest : public ::testing::Test {
 protected:
  std::string player(const std::string& args) {
    std::string cmd = std::string(PB_PLAYER) + " --headless --trace --now \"2026-12-24 18:00:00\"" +
                      " --promo-endpoint " + server.origin() + " --prefs " + (dir / "prefs").string() +
                      " " + args + " 2>" + (dir / "err").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << slurp(dir / "err");
    return slurp(dir / "err");
  }

  PromoServer server;
  pb::test::TempDir tmp_{"pb-promo-player"};
  fs::path dir = tmp_.path();
};

bool has(const std::string& trace, const std::string& text) {
  return trace.find(text) != std::string::npos;
}

TEST_F(PromoPlayerTest, SecondStartOffersTheNewGameAndOpensItsAndroidLink) {
  ASSERT_FALSE(server.origin().empty());
  std::string first = player("--frames 60");
  EXPECT_TRUE(has(first, " http GET " + server.origin() + "/brackenfold.html\n")) << first;
  EXPECT_TRUE(has(first, " http-done " + server.origin() + "/brackenfold.png 200\n")) << first;

  // 1280 x 720: the UI camera shows 768 units top to bottom, 0.9375 pixels
  // each. The button sits 110 and 100 units in from the bottom right
  // corner, the download button 200 units below the screen's centre.
  const double px = 720.0 / 768.0;
  auto at = [&](double ux, double uy) {
    return std::to_string(int(640 + ux * px)) + " " + std::to_string(int(360 - uy * px));
  };
  double right = 768.0 * 1280 / 720 / 2;
  // "Get it" shows the parental gate; its keys (digits of a run with seed 7,
  // the first the gate draws) open the store once the third is right.
  pb::SeedSource seeds(7);
  auto digits = pb::ParentCheck::drawDigits(seeds.next());
  auto key = [&](int d) { return "GUI/Gate/Key" + std::to_string(d); };
  std::ofstream(dir / "input.txt") << "5 tap " << at(right - 110, -384 + 100) << "\n"
                                   << "30 tap " << at(0, -200) << "\n"
                                   << "50 tap " << key(digits[0]) << "\n"
                                   << "60 tap " << key(digits[1]) << "\n"
                                   << "70 tap " << key(digits[2]) << "\n";
  std::string second =
      player("--platform android --seed 7 --frames 90 --input " + (dir / "input.txt").string() +
             " --screenshot " + (dir / "dialog.png").string() + "@20 --screenshot " +
             (dir / "gate.png").string() + "@45");
  EXPECT_FALSE(has(second, " http ")) << "fetched again: " << second;
  const std::string opened = " open-url market://details?id=org.picturebook.brackenfold\n";
  EXPECT_TRUE(has(second, opened)) << second;
  EXPECT_GT(second.find(opened), second.find(" sound " + key(digits[2]) + " "))
      << "opened before the third digit: " << second;
  EXPECT_FALSE(has(second, " scene-load Loading")) << "a key reached a level picture: " << second;

  // The dialog shows the cached picture: its sky at the banner's top left.
  std::string png = slurp(dir / "dialog.png");
  auto shot =
      pb::decodePicture(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  ASSERT_TRUE(shot);
  std::string bannerPng = slurp(fs::path(PB_CONTENT_DIR) / "promo" / "brackenfold.png");
  auto banner = pb::decodePicture(
      std::span(reinterpret_cast<const std::uint8_t*>(bannerPng.data()), bannerPng.size()));
  ASSERT_TRUE(banner);
  auto pixel = [](const pb::Image& img, int x, int y) {
    return &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
  };
  // Banner point (40, 20) of 512 x 256, drawn 512 x 256 units around (0, 60).
  const std::uint8_t* want = pixel(*banner, 40, 20);
  int sx = int(640 + (40 - 256) * px), sy = int(360 - (60 + 128 - 20) * px);
  const std::uint8_t* got = pixel(*shot, sx, sy);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(int(got[k]), int(want[k]), 24) << "channel " << k;
}

// The browser build's page, served on loopback, reads the server's answers
// across origins; a page anywhere else does not.
TEST(PromoServerTest, LetsPagesOnLoopbackReadItsAnswers) {
  PromoServer server;
  ASSERT_FALSE(server.origin().empty());
  httplib::Client client(server.origin());
  struct Case {
    const char* origin;  // nullptr: no Origin header
    bool allowed;
  };
  for (Case c : {Case{"http://127.0.0.1:8080", true}, Case{"http://localhost:5173", true},
                 Case{"http://[::1]:9000", true}, Case{"http://127.0.0.1", true},
                 Case{"http://example.org", false}, Case{"http://127.0.0.1.example.org", false},
                 Case{"https://localhost:8080", false}, Case{"http://127.0.0.1:", false},
                 Case{"http://127.0.0.1:80x", false}, Case{"http://127.0.0.1.2", false},
                 Case{"http://128.0.0.1", false}, Case{nullptr, false}}) {
    httplib::Headers headers;
    if (c.origin) headers.emplace("Origin", c.origin);
    auto res = client.Get("/brackenfold.html", headers);
    ASSERT_TRUE(res) << (c.origin ? c.origin : "no origin");
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "")
        << (c.origin ? c.origin : "no origin");
  }
}

}  // namespace
