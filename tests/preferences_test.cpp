// The preferences store on disk: typed values, durability when the process
// is killed, and recovery from a damaged file.
#include "platform/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/log.h"

namespace pb {
namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("pb-prefs-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    trace.setSink([this](const std::string& line) { lines.push_back(line); });
    log.setQuiet(true);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  Trace trace;
  Log log{trace};
  std::vector<std::string> lines;
};

TEST_F(PreferencesTest, KeepsTypedValuesAcrossReopening) {
  {
    Preferences p(dir, log);
    p.setFloat("CameraXPos", -123.5f);
    p.setInt("BannerStatus", 2);
    p.setString("BannerName", "Hühner & 'Eier'");
    p.setInt("BannerStatus", 3);
    p.save();
  }
  Preferences p(dir, log);
  EXPECT_EQ(p.getFloat("CameraXPos"), -123.5f);
  EXPECT_EQ(p.getInt("BannerStatus"), 3);
  EXPECT_EQ(p.getString("BannerName"), "Hühner & 'Eier'");
  EXPECT_EQ(p.getInt("CameraXPos", -1), -1) << "a float is not read as an integer";
  EXPECT_EQ(p.getString("missing", "none"), "none");
  p.deleteKey("BannerName");
  EXPECT_FALSE(p.hasKey("BannerName"));
  EXPECT_TRUE(lines.empty());
}

TEST_F(PreferencesTest, AWriteThatReturnedSurvivesTheProcessBeingKilled) {
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Trace t;
    Log l(t);
    l.setQuiet(true);
    Preferences p(dir, l);
    p.setFloat("CameraXPos", 640.0f);
    char done = 1;
    (void)!write(pipefd[1], &done, 1);
    pause();  // killed here, without any save or close
    _exit(0);
  }
  char done = 0;
  ASSERT_EQ(read(pipefd[0], &done, 1), 1);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(pipefd[0]);
  close(pipefd[1]);
  Preferences p(dir, log);
  EXPECT_EQ(p.getFloat("CameraXPos"), 640.0f);
}

TEST_F(PreferencesTest, ADamagedFileIsSetAsideAndReplacedByAnEmptyStore) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "preferences.sqlite") << std::string(8192, 'x');
  {
    Preferences p(dir, log);
    EXPECT_FALSE(p.hasKey("CameraXPos"));
    p.setFloat("CameraXPos", 5.0f);
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("log error preferences store"), std::string::npos) << lines[0];
  EXPECT_TRUE(std::filesystem::exists(dir / "preferences.sqlite.unreadable-1"));
  Preferences again(dir, log);
  EXPECT_EQ(again.getFloat("CameraXPos"), 5.0f);
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace pb
