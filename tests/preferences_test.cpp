// The preferences store on disk: typed values, durability when the process
// is killed, recovery from a damaged file, and a store that is locked,
// read-only or on a full disk: nothing saved is ever lost.
#include "platform/services/preferences.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

// The tests also run under node (tests/web), whose file system is the
// machine's but which has no processes to start or kill, no file flags and
// no limit on a file's size: the tests that need one of those run on the
// desktop only (PB_SYSTEM_TESTS).
#if !defined(__EMSCRIPTEN__)
#define PB_SYSTEM_TESTS 1
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <filesystem>
#include <fstream>

#include "platform/services/log.h"
#include "temp_dir.h"

namespace pb {
namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.setSink([this](const std::string& line) { lines.push_back(line); });
    log.setQuiet(true);
  }
  void TearDown() override {
#if PB_SYSTEM_TESTS
    setImmutable(false);
#endif
  }

#if PB_SYSTEM_TESTS
  // Makes the folder one where no file can be made, even for root; false
  // when this system cannot.
  bool makeReadOnly() {
    std::filesystem::permissions(
        dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (!canCreateFile()) return true;
    return setImmutable(true) && !canCreateFile();
  }
  bool canCreateFile() {
    auto probe = dir / "probe";
    bool made = static_cast<bool>(std::ofstream(probe));
    std::filesystem::remove(probe);
    return made;
  }
  bool setImmutable(bool on) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    if (!on) std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    return ok;
  }
#endif
  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  test::TempDir tmp_{"pb-prefs"};
  std::filesystem::path dir = tmp_ / "prefs";  // not there until a store makes it
  Trace trace;
  Log log{trace};
  std::vector<std::string> lines;
};

// The store in memory takes each change at once, deletions included, so
// nothing waits in Preferences for a later try.
TEST_F(PreferencesTest, AStoreInMemoryTakesEveryChangeAtOnce) {
  auto made = std::make_unique<MemoryPreferencesStore>();
  MemoryPreferencesStore& store = *made;
  Preferences p(std::move(made), log);
  p.setInt("a", 1);
  p.setString("b", "two");
  p.deleteKey("a");
  EXPECT_FALSE(p.hasUnsaved());
  ASSERT_EQ(store.values().size(), 1u);
  EXPECT_EQ(store.values().at("b").s, "two");
  p.setFloat("c", 0.5f);
  ASSERT_EQ(store.values().size(), 2u);
  EXPECT_EQ(store.values().at("c").f, 0.5);
  EXPECT_TRUE(lines.empty());
}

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

// A key or text with a NUL byte in it comes back whole: "SoundOn\0x" is its
// own key at the next start too, and never "SoundOn".
TEST_F(PreferencesTest, KeysAndTextsComeBackWithTheirFullLength) {
  const std::string key("SoundOn\0x", 9), text("a\0b\0", 4);
  {
    Preferences p(dir, log);
    p.setInt("SoundOn", 0);
    p.setString(key, text);
  }
  Preferences p(dir, log);
  EXPECT_EQ(p.getString(key), text);
  EXPECT_EQ(p.getInt("SoundOn", 1), 0);
  EXPECT_FALSE(p.hasKey(std::string("SoundOn\0", 8)));
}

#if PB_SYSTEM_TESTS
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
#endif

TEST_F(PreferencesTest, ADamagedFileIsSetAsideWithItsLogsAndReplacedByAnEmptyStore) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "preferences.sqlite") << std::string(8192, 'x');
  std::ofstream(dir / "preferences.sqlite-wal") << "log";
  std::ofstream(dir / "preferences.sqlite-shm") << "index";
  {
    Preferences p(dir, log);
    EXPECT_FALSE(p.hasKey("CameraXPos"));
    p.setFloat("CameraXPos", 5.0f);
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("log error preferences store"), std::string::npos) << lines[0];
  EXPECT_TRUE(std::filesystem::exists(dir / "preferences.sqlite.unreadable-1"));
  std::ifstream wal(dir / "preferences.sqlite.unreadable-1-wal");
  std::string moved;
  wal >> moved;
  EXPECT_EQ(moved, "log") << "the damaged file's log moves with it";
  EXPECT_TRUE(std::filesystem::exists(dir / "preferences.sqlite.unreadable-1-shm"));
  Preferences again(dir, log);
  EXPECT_EQ(again.getFloat("CameraXPos"), 5.0f);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(PreferencesTest, ALockedStoreIsLeftAloneAndGetsTheNewestWritesOnceItIsFree) {
  {
    Preferences p(dir, log);
    p.setInt("BannerStatus", 2);
  }
  // Another program holds the store locked, with a change of its own still in
  // the -wal file.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "preferences.sqlite").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA locking_mode=EXCLUSIVE; UPDATE prefs SET ival=3 WHERE "
                         "key='BannerStatus'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_TRUE(std::filesystem::exists(dir / "preferences.sqlite-wal"));
  auto before = files();

  Preferences p(dir, log);
  EXPECT_EQ(p.getInt("BannerStatus", -1), 2) << "the values the file holds, read without a lock";
  p.setFloat("CameraXPos", 1.0f);
  p.setFloat("CameraXPos", 2.0f);
  p.retryPending();
  EXPECT_TRUE(p.hasUnsaved());
  EXPECT_EQ(p.getFloat("CameraXPos"), 2.0f);
  ASSERT_EQ(lines.size(), 1u) << lines.back();
  EXPECT_NE(lines[0].find("locked by another program"), std::string::npos) << lines[0];
  EXPECT_EQ(files(), before) << "nothing renamed, nothing deleted";

  sqlite3_close(other);
  p.retryPending();
  EXPECT_FALSE(p.hasUnsaved());
  EXPECT_EQ(p.getInt("BannerStatus"), 3) << "read once the lock is gone";
  Preferences again(dir, log);
  EXPECT_EQ(again.getFloat("CameraXPos"), 2.0f);
  EXPECT_EQ(again.getInt("BannerStatus"), 3);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(PreferencesTest, AWriteLockHeldByAnotherProgramDelaysOnlyTheWrite) {
  {
    Preferences p(dir, log);
    p.setInt("BannerStatus", 2);
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "preferences.sqlite").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Preferences p(dir, log);
  EXPECT_EQ(p.getInt("BannerStatus"), 2) << "readers are not blocked";
  p.setInt("BannerStatus", 4);
  EXPECT_TRUE(p.hasUnsaved());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("locked by another program"), std::string::npos) << lines[0];
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  p.retryPending();
  EXPECT_FALSE(p.hasUnsaved());
  EXPECT_EQ(Preferences(dir, log).getInt("BannerStatus"), 4);
}

#if PB_SYSTEM_TESTS
TEST_F(PreferencesTest, AStoreInAReadOnlyFolderIsReadAndWritesFailWithOneLine) {
  {
    Preferences p(dir, log);
    p.setInt("BannerStatus", 2);
  }
  if (!makeReadOnly()) GTEST_SKIP() << "no read-only folder on this system";
  auto before = files();
  Preferences p(dir, log);
  EXPECT_EQ(p.getInt("BannerStatus"), 2);
  EXPECT_TRUE(lines.empty());
  p.setInt("BannerStatus", 5);
  p.setString("BannerName", "Zoo");
  for (int frame = 0; frame < 200; ++frame) p.retryPending();
  EXPECT_EQ(p.getInt("BannerStatus"), 5) << "kept in memory for this run";
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("cannot be written"), std::string::npos) << lines[0];
  EXPECT_EQ(files(), before);
}

TEST_F(PreferencesTest, ADamagedStoreInAReadOnlyFolderIsNotClaimedToBeSetAside) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "preferences.sqlite") << std::string(8192, 'x');
  if (!makeReadOnly()) GTEST_SKIP() << "no read-only folder on this system";
  Preferences p(dir, log);
  p.setInt("BannerStatus", 5);
  EXPECT_EQ(p.getInt("BannerStatus"), 5);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("cannot be set aside"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("set aside as"), std::string::npos) << lines[0];
  EXPECT_EQ(files(), std::vector<std::string>{"preferences.sqlite"});
}

// A disk that fills up while the game runs: the changes wait in memory, are
// tried once more at exit, and what still cannot be written is named.
TEST_F(PreferencesTest, ChangesAFullDiskHeldBackAreTriedAtExitAndNamedIfStillNotSaved) {
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  auto fillDisk = [&](bool full) {
    struct rlimit limit = old;
    if (full) limit.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  for (bool roomAtExit : {true, false}) {
    std::filesystem::remove_all(dir);
    { Preferences(dir, log).setInt("SoundOn", 1); }
    lines.clear();
    {
      Preferences p(dir, log);
      fillDisk(true);
      p.setFloat("CameraXPos", 812.0f);
      p.setInt("SoundOn", 0);
      p.setString("Large", std::string(256 * 1024, 'L'));  // more than the log file holds
      EXPECT_TRUE(p.hasUnsaved()) << roomAtExit;
      p.retryPending();
      fillDisk(!roomAtExit);
    }
    fillDisk(false);
    Preferences again(dir, log);
    EXPECT_EQ(again.getFloat("CameraXPos", -1.0f), roomAtExit ? 812.0f : -1.0f);
    EXPECT_EQ(again.getInt("SoundOn"), roomAtExit ? 0 : 1);
    ASSERT_EQ(lines.size(), roomAtExit ? 1u : 2u);
    EXPECT_NE(lines[0].find("cannot be written"), std::string::npos) << lines[0];
    if (!roomAtExit) {
      EXPECT_NE(lines[1].find("could not be written at exit; not saved: CameraXPos, Large, SoundOn"),
                std::string::npos)
          << lines[1];
    }
  }
  signal(SIGXFSZ, oldHandler);
}
#endif

// A store that is a link (here to /dev/null) or not a file at all is left
// alone: nothing is made beside what it points at.
TEST_F(PreferencesTest, AStoreThatIsNotARegularFileIsNotOpened) {
  auto target = dir.string() + "-elsewhere";
  for (int kind = 0; kind < 3; ++kind) {
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(target);
    std::filesystem::create_directories(dir);
    lines.clear();
    if (kind == 0) std::filesystem::create_symlink("/dev/null", dir / "preferences.sqlite");
    if (kind == 1) {
      { Preferences(target, log).setInt("SoundOn", 0); }
      std::filesystem::create_symlink(target + "/preferences.sqlite", dir / "preferences.sqlite");
      lines.clear();
    }
    if (kind == 2) std::filesystem::create_directories(dir / "preferences.sqlite");
    // (Another program may have made them already.)
    bool hadJournals = std::filesystem::exists("/dev/null-journal") ||
                       std::filesystem::exists("/dev/null-wal");
    {
      Preferences p(dir, log);
      p.setInt("SoundOn", 1);
      EXPECT_EQ(p.getInt("SoundOn"), 1) << kind << ": kept in memory";
    }
    if (!hadJournals) {
      EXPECT_FALSE(std::filesystem::exists("/dev/null-journal"));
      EXPECT_FALSE(std::filesystem::exists("/dev/null-wal"));
    }
    EXPECT_EQ(files(), std::vector<std::string>{"preferences.sqlite"}) << kind;
    if (kind == 1) {
      EXPECT_EQ(Preferences(target, log).getInt("SoundOn", 1), 0);
      std::vector<std::string> there;
      for (auto& e : std::filesystem::directory_iterator(target)) there.push_back(e.path().filename());
      EXPECT_EQ(there, std::vector<std::string>{"preferences.sqlite"}) << "nothing made beside it";
    }
    ASSERT_GE(lines.size(), 1u) << kind;
    EXPECT_NE(lines[0].find("is not a regular file"), std::string::npos) << lines[0];
  }
  std::filesystem::remove_all(target);
}

#if PB_SYSTEM_TESTS
TEST_F(PreferencesTest, AFullDiskLeavesNoHalfMadeStoreAndKeepsTheValuesInMemory) {
  std::filesystem::create_directories(dir);
  // No file may grow: the disk is full from SQLite's point of view.
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit none = old;
  none.rlim_cur = 0;
  setrlimit(RLIMIT_FSIZE, &none);
  {
    Preferences p(dir, log);
    p.setFloat("CameraXPos", 7.0f);
    EXPECT_EQ(p.getFloat("CameraXPos"), 7.0f);
  }
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("cannot be made"), std::string::npos) << lines[0];
  EXPECT_TRUE(files().empty());
}
#endif

}  // namespace
}  // namespace pb
