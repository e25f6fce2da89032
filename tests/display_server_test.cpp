// Windowed runs of the player on real display servers, as separate
// processes: a virtual X server (Xvfb), and in it a compositor (weston) that
// shows its output at twice its size in points, for a high-density screen.
// Clicks and keys come from the X server (xdotool).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/player.h"
#include "platform/assets/picture_codec.h"
#include "platform/core/engine.h"
#include "platform/ui/screen_point.h"
#include "scene_fixture.h"
#include "temp_dir.h"
#include "test_files.h"

extern char** environ;

namespace pb {
namespace {

namespace fs = std::filesystem;
using pb::test::slurp;

// A program started for the test, with a few variables added to the
// environment, its output in `log`; stopped when it goes out of scope. It
// inherits the test's open files but `closeFd`.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
        const fs::path& log = {}, int closeFd = -1) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
      std::string v(*e);
      if (!env.count(v.substr(0, v.find('=')))) vars.push_back(v);
    }
    for (auto& [k, v] : env) vars.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!log.empty()) {
      posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (closeFd >= 0) posix_spawn_file_actions_addclose(&actions, closeFd);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (!running()) return;
    ::kill(pid_, SIGTERM);
    // A program that does not end on being asked (a player held by a message
    // box) is ended after a few seconds.
    for (int i = 0; i < 150 && running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (running()) ::kill(pid_, SIGKILL);
    wait();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Still running (false once it has ended).
  bool running() {
    if (pid_ <= 0 || exited_) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return !exited_;
  }
  // Waits for the end; the exit code, or -1 for a program that did not end
  // by itself.
  int wait() {
    if (pid_ <= 0) return -1;
    if (!exited_ && ::waitpid(pid_, &status_, 0) != pid_) return -1;
    exited_ = true;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool exited_ = false;
};

// Mean colour of each of 16 x 9 blocks of a picture.
std::vector<double> blockMeans(const Image& img) {
  constexpr int kCols = 16, kRows = 9;
  std::vector<double> out(kCols * kRows * 3, 0.0);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      int b = (y * kRows / img.height) * kCols + x * kCols / img.width;
      for (int c = 0; c < 3; ++c) out[b * 3 + c] += img.rgba[(size_t(y) * img.width + x) * 4 + c];
    }
  double perBlock = double(img.width / kCols) * (img.height / kRows);
  for (auto& v : out) v /= perBlock;
  return out;
}

std::optional<Image> readPng(const fs::path& file) {
  std::string bytes = slurp(file);
  return decodePicture({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, nullptr,
                       4096);
}

class DisplayServer : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override {
    weston.reset();
    xserver.reset();
  }

  // A virtual X server on a free display; its number, or nothing.
  std::optional<std::string> startXServer() {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    xserver = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 "1280x720x24", "-nolisten", "tcp"},
        std::map<std::string, std::string>{}, dir / "xvfb.log", fds[0]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char ch;
    while (xserver->started() && ::poll(&p, 1, 15000) == 1 && ::read(fds[0], &ch, 1) == 1 &&
           ch != '\n')
      number += ch;
    ::close(fds[0]);
    if (number.empty()) return std::nullopt;
    return ":" + number;
  }

  // The compositor in the X server: one output of 640 x 360 points at scale
  // 2 (a 1280 x 720 X window at the top left), whose shell shows each window
  // full-screen. True once it takes clients.
  bool startCompositor() {
    weston = std::make_unique<Child>(
        std::vector<std::string>{"weston", "--backend=x11-backend.so", "--width=640",
                                 "--height=360", "--scale=2", "--shell=kiosk-shell.so",
                                 "--socket=" + kSocket, "--idle-time=0", "--use-pixman",
                                 "--no-config"},
        std::map<std::string, std::string>{{"DISPLAY", display},
                                           {"XDG_RUNTIME_DIR", (dir / "run").string()}},
        dir / "weston.log");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      if (!weston->running()) return false;
      if (fs::exists(dir / "run" / kSocket)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The sanitizer's options for a player on a display server: the display
  // and graphics libraries keep some memory to the end, which is theirs.
  static std::string asanOptions() {
    const char* given = std::getenv("ASAN_OPTIONS");
    return std::string(given && *given ? std::string(given) + ":" : "") + "detect_leaks=0";
  }

  // Runs xdotool on the X server and waits for it; its exit code.
  int xdotool(std::vector<std::string> words) {
    words.insert(words.begin(), "xdotool");
    return Child(words, {{"DISPLAY", display}}, dir / "xdotool.log").wait();
  }

  // The id of the X server's window with this title, or "" when there is
  // none (xdotool finds no window whose title is a UTF-8 text).
  std::string windowNamed(const std::string& title) {
    const fs::path out = dir / "xwininfo.txt";
    if (Child({"xwininfo", "-name", title}, {{"DISPLAY", display}}, out).wait() != 0) return "";
    const std::string text = slurp(out), key = "Window id: ";
    auto at = text.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    return text.substr(at, text.find(' ', at) - at);
  }

  const std::string kSocket = "pb-hidpi";
  pb::test::TempDir tmp_{"pb-display"};
  fs::path dir = tmp_.path();
  std::string display;
  std::unique_ptr<Child> xserver, weston;
};

// Waits up to 30 s for `ready`; false if it never comes.
template <class Ready>
bool waitFor(Ready ready) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Touch and drawing agree on a high-density screen: the player opens its
// window in the compositor through SDL's Wayland driver, and a click in the X
// server reaches the game as the compositor's pointer event, in points.
TEST_F(DisplayServer, AClickInAWindowOfHalfAsManyPointsAsPixelsHitsTheFigureUnderIt) {
  // Where the cow stands in a 1280 x 720 drawable.
  test::TestScene farm;
  farm.load("Farm");
  std::string why;
  auto aimed = screenPointOfObject(farm.engine(), *farm.engine().findPath("Cow"), why);
  ASSERT_TRUE(aimed) << why;

  auto x = startXServer();
  ASSERT_TRUE(x) << "Xvfb did not start: " << slurp(dir / "xvfb.log");
  display = *x;
  ASSERT_TRUE(startCompositor()) << "weston did not start: " << slurp(dir / "weston.log");

  // The game, in a window of 640 x 360 points. Without a graphics device the
  // player would draw into the window's pixels itself, which SDL's Wayland
  // driver does not offer; OpenGL ES is what a tablet draws with.
  const fs::path shot = dir / "window.png", recording = dir / "session.txt",
                 log = dir / "player.log";
  Child player({PB_PLAYER, "--scene", "Farm", "--size", "640x360", "--fixed-dt", "0.0166", "--seed",
                "7", "--trace", "--record", recording.string(), "--prefs", (dir / "prefs").string(),
                "--screenshot", shot.string() + "@20"},
               {{"SDL_VIDEODRIVER", "wayland"},
                {"WAYLAND_DISPLAY", kSocket},
                {"XDG_RUNTIME_DIR", (dir / "run").string()},
                {"SDL_RENDER_DRIVER", "opengles2"},
                {"SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR", "0"},
                {"ASAN_OPTIONS", asanOptions()}},
               log);
  ASSERT_TRUE(player.started());
  // Once frame 20 is drawn, a click on the cow's centre: the compositor's
  // window fills the X server's screen at its top left, one X pixel to a
  // drawable pixel, and the compositor hands the game that position in
  // points.
  ASSERT_TRUE(waitFor([&] { return fs::exists(shot) || !player.running(); }));
  ASSERT_TRUE(player.running()) << slurp(log);
  ASSERT_EQ(xdotool({"mousemove", std::to_string(int(aimed->x)), std::to_string(int(aimed->y)),
                     "mousedown", "1", "sleep", "0.1", "mouseup", "1"}),
            0)
      << slurp(dir / "xdotool.log");
  EXPECT_TRUE(waitFor([&] {
    return slurp(log).find("sound Cow") != std::string::npos || !player.running();
  })) << slurp(log);
  // Asked to end (SDL turns the signal into a quit), the run ends as it should.
  ::kill(player.pid(), SIGTERM);
  ASSERT_EQ(player.wait(), 0) << slurp(log);

  const std::string trace = slurp(log), session = slurp(recording);
  EXPECT_NE(trace.find("sound Cow"), std::string::npos) << trace;
  // The game saw its screen and the finger in drawable pixels.
  EXPECT_NE(session.find("\nsize 1280x720\n"), std::string::npos) << session;
  auto at = session.find(" down 0 ");
  ASSERT_NE(at, std::string::npos) << session;
  float downX = 0, downY = 0;
  ASSERT_EQ(std::sscanf(session.c_str() + at, " down 0 %f %f", &downX, &downY), 2);
  EXPECT_NEAR(downX, aimed->x, 2.0f);
  EXPECT_NEAR(downY, aimed->y, 2.0f);

  // The frame fills the drawable: it looks like the same frame drawn
  // headless at 1280 x 720.
  ASSERT_EQ(runPlayer({"--headless", "--scene", "Farm", "--frames", "21", "--fixed-dt", "0.0166",
                       "--seed", "7", "--prefs", (dir / "prefs").string(), "--screenshot",
                       (dir / "headless.png").string() + "@20"}),
            0);
  auto window = readPng(shot), headless = readPng(dir / "headless.png");
  ASSERT_TRUE(window && headless);
  ASSERT_EQ(window->width, 1280);
  ASSERT_EQ(window->height, 720);
  auto a = blockMeans(*window), b = blockMeans(*headless);
  double worst = 0.0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  EXPECT_LT(worst, 12.0) << "a block of the window's frame differs from the headless one";
}

// Nobody reads standard error on a tablet: a scene that cannot be played is
// also shown in a message box, and the run ends with its error code once
// the box is closed.
TEST_F(DisplayServer, ASceneErrorIsShownInAMessageBoxAndTheRunEndsWhenItIsClosed) {
  fs::create_directories(dir / "content" / "scenes");
  std::ofstream(dir / "content" / "scenes" / "Broken.json") << R"({"objects": [
    {"name": "Sign", "components": [{"kind": "SpriteRenderer", "size": "big"}]}]})";
  std::ofstream(dir / "content" / "manifest.json") << R"({"scenes": ["Broken"]})";
  auto x = startXServer();
  ASSERT_TRUE(x) << "Xvfb did not start: " << slurp(dir / "xvfb.log");
  display = *x;

  const fs::path log = dir / "player.log";
  Child player({PB_PLAYER, "--content", (dir / "content").string(), "--scene", "Broken", "--prefs",
                (dir / "prefs").string()},
               {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}, {"ASAN_OPTIONS", asanOptions()}},
               log);
  ASSERT_TRUE(player.started());
  // The box, found by its title; the run waits for it to be closed.
  std::string box;
  ASSERT_TRUE(waitFor([&] {
    if (!player.running()) return true;
    box = windowNamed("Picture Book");
    return !box.empty();
  }));
  ASSERT_FALSE(box.empty()) << "no message box (the X server needs its core fonts, xfonts-base, "
                               "to show one); the player ended: "
                            << slurp(log);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(player.running()) << "the run did not wait for the box";
  const std::string text = slurp(log);
  EXPECT_NE(text.find("Broken.json"), std::string::npos) << text;
  EXPECT_NE(text.find("Sign"), std::string::npos) << text;

  // Return presses the box's one button.
  ASSERT_EQ(xdotool({"key", "--window", box, "Return"}), 0) << slurp(dir / "xdotool.log");
  EXPECT_TRUE(waitFor([&] { return !player.running(); })) << "the box did not close";
  EXPECT_EQ(player.wait(), 1);
}

}  // namespace
}  // namespace pb
