// The cross-promotion banner against a real promo server on loopback: the
// settings fetch and its interval, the picture cache, the new-game dialog and
// the store links, and the two sample requests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "loopback_server.h"
#include "parent_area/parent_check.h"
#include "platform/assets/picture_codec.h"
#include "platform/net/http_client.h"
#include "platform/net/picture_worker.h"
#include "platform/services/base64.h"
#include "platform/services/day_clock.h"
#include "platform/services/preferences.h"
#include "platform/ui/ui_texture.h"
#include "promo/gui_banner.h"
#include "promo/more_game_holder.h"
#include "scene_fixture.h"
#include "temp_dir.h"

namespace pb {
namespace {

namespace fs = std::filesystem;
using test::TestScene;

const DateTime kToday = *DateTime::from(2026, 12, 24, 18, 0, 0);

Image stripes(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = std::uint8_t(i * 31 / 7);
  return img;
}
std::string pngText(const Image& img) {
  auto png = encodePng(img);
  return std::string(png.begin(), png.end());
}

class PromoTest : public ::testing::Test {
 protected:
  PromoTest() {
    server.serve("/banner.png", pngText(stripes(300, 100)));
  }
  ~PromoTest() override {
    menu.reset();
  }

  std::string answer(const std::string& name = "Forest", const std::string& picture = "/banner.png",
                     const std::string& interval = "3") {
    return "1," + name + "," + server.url(picture) + ",512,256,market://details?id=forest," +
           "https://apps.example/forest," + interval;
  }

  // The main menu's banner part, started at `now` on `platform`; the web
  // client waits for answers, so each arrives in the frame after it was asked.
  TestScene& start(const std::string& bannerPath = "/brackenfold.html",
                   const std::string& extraSettings = "", DateTime now = kToday,
                   PlatformKind platform = PlatformKind::Other) {
    menu.reset();
    menu = std::make_unique<TestScene>(test::SceneOptions{.prefs = prefsDir});
    menu->engine().app().platform = platform;
    menu->engine().service<DayClock>().set(now);
    menu->engine().service<HttpClient>().setWaitEachPoll(true);
    menu->engine().service<PictureWorker>().setWaitEachPoll(true);
    menu->loadJson(R"({"objects": [
      {"name": "Promo", "components": [{"kind": "MoreGameHolder",
         "BannerUrl": ")" +
                   server.url(bannerPath) + "\"" + extraSettings + R"(,
         "NewGameDownloadButton": "Promo/Button", "NewGameDownloadDialog": "Promo/Dialog",
         "NewGameBanner": "Promo/Dialog/Banner", "ParentCheck": "Promo/Gate"}],
       "children": [
         {"name": "Button"},
         {"name": "Gate", "active": false,
          "components": [{"kind": "ParentCheck", "ParentCheckNumberLabel": "Promo/Gate/Words",
            "EnglischNumbers": ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9"]}],
          "children": [{"name": "Words", "components": [{"kind": "UILabel"}]}]},
         {"name": "Dialog", "active": false, "children": [
           {"name": "Banner", "components": [{"kind": "UITexture"}]}]}]},
      {"name": "Shop", "components": [{"kind": "GuiBanner", "ParentCheck": "Promo/Gate",
         "ShopURLGoogle": "market://details?id=shop", "ShopURLApple": "https://apps.example/shop"}]}
    ]})");
    return *menu;
  }
  MoreGameHolder& holder() { return menu->component<MoreGameHolder>("Promo"); }
  Preferences& prefs() { return menu->engine().prefs(); }
  bool buttonShown() { return menu->object("Promo/Button").activeOwn(); }
  // Frames until the settings answer and the picture download are handled.
  void settle() {
    menu->frames(2);
    menu->seconds(0.6);
  }

  pb::test::TempDir tmp_{"pb-promo"};
  fs::path prefsDir = tmp_.path();
  test::LoopbackServer server;
  std::unique_ptr<TestScene> menu;
};

TEST_F(PromoTest, FirstStartFetchesInTheFirstFrameAndKeepsTheButtonHidden) {
  server.serve("/brackenfold.html", answer());
  start();
  menu->frame();
  EXPECT_EQ(menu->traced("http", "GET " + server.url("/brackenfold.html")), 1);
  EXPECT_FALSE(buttonShown());
  settle();
  EXPECT_EQ(holder().BannerStatus, 1);
  EXPECT_FALSE(buttonShown());  // it follows the new status at the next start
  start();
  menu->frame();
  EXPECT_TRUE(buttonShown());
  EXPECT_EQ(menu->traced("http"), 0);  // fetched a moment ago
}

TEST_F(PromoTest, AnEightFieldAnswerSetsAndSavesEverythingAndFetchesThePicture) {
  for (const char* ninth : {"", ",ninth field"}) {
    fs::remove_all(prefsDir);
    fs::create_directories(prefsDir);
    server.serve("/brackenfold.html", answer() + ninth + "\n");
    start();
    settle();
    auto& h = holder();
    EXPECT_EQ(h.BannerStatus, 1);
    EXPECT_EQ(h.BannerName, "Forest");
    EXPECT_EQ(h.BannerImageUrl, server.url("/banner.png"));
    EXPECT_EQ(h.BannerSize.z, 512.0f);
    EXPECT_EQ(h.BannerSize.w, 256.0f);
    EXPECT_EQ(h.BannerTargetUrlGoogle, "market://details?id=forest");
    EXPECT_EQ(h.BannerTargetUrlApple, "https://apps.example/forest");
    EXPECT_EQ(h.BannerUpdateInterval, 3);
    EXPECT_EQ(prefs().getInt("BannerStatus"), 1);
    EXPECT_EQ(prefs().getString("BannerLastDate"), "2026-12-24 18:00:00");
    EXPECT_EQ(prefs().getString("BannerName"), "Forest");
    EXPECT_EQ(prefs().getString("BannerImageUrl"), server.url("/banner.png"));
    EXPECT_EQ(prefs().getFloat("BannerWith"), 512.0f);
    EXPECT_EQ(prefs().getFloat("BannerHight"), 256.0f);
    EXPECT_EQ(prefs().getString("BannerTargetGoogle"), "market://details?id=forest");
    EXPECT_EQ(prefs().getString("BannerTargetApple"), "https://apps.example/forest");
    EXPECT_EQ(menu->traced("http", "GET " + server.url("/banner.png")), 1) << ninth;
    EXPECT_EQ(h.picture().width, 300);
  }
}

// Answers that stop early: nothing more is saved and no picture is fetched.
TEST_F(PromoTest, ShortOrUnreadableAnswersChangeMemoryOnlyUpToTheirFirstGap) {
  struct Case {
    std::string answer;
    int status;
    std::string name;
    float width;
  } cases[] = {
      {"0", 7, "Old", 10.0f},
      {"", 7, "Old", 10.0f},
      {"1,Forest,pic,512,256", 1, "Forest", 512.0f},
      {"1,Forest,pic,wide,256,g,a,3", 1, "Forest", 10.0f},
      {"x,Forest,pic,512,256,g,a,3", 7, "Old", 10.0f},
      {"1,Forest,pic,512,256,g,a,soon", 1, "Forest", 512.0f},
  };
  for (auto& c : cases) {
    fs::remove_all(prefsDir);
    fs::create_directories(prefsDir);
    server.serve("/brackenfold.html", c.answer);
    start();
    prefs().setInt("BannerStatus", 7);
    prefs().setString("BannerName", "Old");
    prefs().setFloat("BannerWith", 10.0f);
    start();
    settle();
    EXPECT_EQ(holder().BannerStatus, c.status) << c.answer;
    EXPECT_EQ(holder().BannerName, c.name) << c.answer;
    EXPECT_EQ(holder().BannerSize.z, c.width) << c.answer;
    EXPECT_EQ(prefs().getInt("BannerStatus"), 7) << c.answer;
    EXPECT_EQ(prefs().getString("BannerName"), "Old") << c.answer;
    EXPECT_EQ(prefs().getFloat("BannerWith"), 10.0f) << c.answer;
    // The stored date stays the one before the fetch, so the next start asks again.
    EXPECT_EQ(prefs().getString("BannerLastDate"), "0001-01-01 00:00:00") << c.answer;
    EXPECT_EQ(menu->traced("http"), 1) << c.answer;
  }
}

TEST_F(PromoTest, TheIntervalMustBePassedStrictlyAndARestartUsesTheConfiguredOne) {
  server.serve("/brackenfold.html", answer("Forest", "/banner.png", "1"));
  struct Case {
    std::int64_t ago;
    int fetches;
  } cases[] = {{3 * 86400 + 1, 1}, {3 * 86400, 0}, {86400, 0}};
  for (auto& c : cases) {
    start("/brackenfold.html", R"(, "BannerUpdateInterval": 3)");
    prefs().setString("BannerLastDate", formatDateTime(kToday.plusSeconds(-c.ago)));
    start("/brackenfold.html", R"(, "BannerUpdateInterval": 3)");
    menu->frames(3);
    EXPECT_EQ(menu->traced("http", "GET " + server.url("/brackenfold.html")), c.fetches) << c.ago;
  }
  // An answer set the interval to 3 in memory; the next start has 1 again.
  menu.reset();
  fs::remove_all(prefsDir);
  fs::create_directories(prefsDir);
  server.serve("/brackenfold.html", answer("Forest", "/banner.png", "3"));
  start();
  settle();
  EXPECT_EQ(holder().BannerUpdateInterval, 3);
  start("/brackenfold.html", "", kToday.plusSeconds(2 * 86400));
  EXPECT_EQ(holder().BannerUpdateInterval, 1);
  menu->frame();
  EXPECT_EQ(menu->traced("http", "GET " + server.url("/brackenfold.html")), 1);
}

TEST_F(PromoTest, ARequestErrorHidesTheButtonAtOnceAndStoresStatusZero) {
  start("/missing");
  prefs().setInt("BannerStatus", 1);
  start("/missing");
  menu->frame();
  EXPECT_TRUE(buttonShown());
  menu->frame();
  EXPECT_FALSE(buttonShown());
  EXPECT_EQ(prefs().getInt("BannerStatus"), 0);
  EXPECT_EQ(prefs().getString("BannerLastDate"), "2026-12-24 18:00:00");
}

// The server may send an interval of 0 or below; still only one fetch is
// out at a time, not one per frame.
TEST_F(PromoTest, AtMostOneSettingsFetchIsInFlight) {
  start("/silent", R"(, "BannerUpdateInterval": -1)");
  menu->engine().service<HttpClient>().setWaitEachPoll(false);
  menu->frames(60);
  EXPECT_TRUE(holder().fetching());
  EXPECT_EQ(menu->traced("http"), 1);

  server.serve("/brackenfold.html", answer("Forest", "/banner.png", "-1"));
  start("/brackenfold.html");
  for (int i = 0; i < 30; ++i) {
    menu->frame();
    EXPECT_LE(menu->engine().service<HttpClient>().running(), 2u);  // a settings fetch, a picture
  }
  // Each fetch waits for the answer before the next: a frame to ask, one to answer.
  EXPECT_LE(menu->traced("http", "GET " + server.url("/brackenfold.html")), 16);
}

// The picture goes to the banner's own keys whatever the server calls its
// game: a name that is one of the game's settings changes nothing of it,
// now or at the next start, and a name that could not be a key is shown but
// not cached.
TEST_F(PromoTest, ABannerNamedAfterASettingNeverChangesTheSetting) {
  const std::string names[] = {"SoundOn",        "VoiceOn",    "BannerStatus",
                               "BannerLastDate", "BannerImageUrl", "CameraXPos",
                               std::string("SoundOn\0x", 9), "Forest/../SoundOn"};
  for (const std::string& name : names) {
    fs::remove_all(prefsDir);
    fs::create_directories(prefsDir);
    server.serve("/brackenfold.html", answer(name));
    start("/missing", "", kToday.plusSeconds(-86400 * 30));
    prefs().setInt("SoundOn", 0);
    prefs().setInt("VoiceOn", 0);
    prefs().setFloat("CameraXPos", -412.5f);
    start();
    settle();
    EXPECT_EQ(holder().picture().width, 300) << name;
    for (int restart = 0; restart < 2; ++restart) {
      EXPECT_EQ(prefs().getInt("SoundOn", 1), 0) << name;
      EXPECT_EQ(prefs().getInt("VoiceOn", 1), 0) << name;
      EXPECT_EQ(prefs().getFloat("CameraXPos"), -412.5f) << name;
      EXPECT_EQ(prefs().getInt("BannerStatus"), 1) << name;
      EXPECT_EQ(prefs().getString("BannerLastDate"), "2026-12-24 18:00:00") << name;
      EXPECT_EQ(prefs().getString("BannerImageUrl"), server.url("/banner.png")) << name;
      start("/brackenfold.html", "", kToday.plusSeconds(60));
      menu->frames(2);
    }
    bool keyable = name.find_first_of(std::string("/\0", 2)) == std::string::npos;
    EXPECT_EQ(prefs().getInt(MoreGameHolder::pictureKey(name) + "_w"), keyable ? 300 : 0) << name;
    EXPECT_EQ(holder().picture().width, keyable ? 300 : 0) << name;
  }
}

// An answer's interval below a minute counts as a minute, so a server that
// sends 0 or -1 is asked once a minute; each picture download ends and shows.
TEST_F(PromoTest, AnIntervalBelowAMinuteFetchesOnceAMinute) {
  for (const char* interval : {"0", "-1"}) {
    fs::remove_all(prefsDir);
    fs::create_directories(prefsDir);
    server.serve("/brackenfold.html", answer("Forest", "/banner.png", interval));
    start();
    menu->seconds(150);
    EXPECT_EQ(menu->traced("http", "GET " + server.url("/brackenfold.html")), 3) << interval;
    EXPECT_EQ(menu->traced("http", "GET " + server.url("/banner.png")), 3) << interval;
    EXPECT_EQ(holder().picture().width, 300) << interval;
  }
}

// Answers that come while the picture still downloads do not take the
// download over (its picture would never show): it ends, shows, and the
// latest answer's download follows.
TEST_F(PromoTest, ALaterAnswerDoesNotTakeOverARunningPictureDownload) {
  server.serveLate("/late.png", pngText(stripes(300, 100)), 0.8);
  server.serve("/brackenfold.html", answer("Forest", "/late.png", "0"));
  start();
  auto& http = menu->engine().service<HttpClient>();
  http.setWaitEachPoll(false);
  menu->engine().service<PictureWorker>().setWaitEachPoll(false);
  auto began = std::chrono::steady_clock::now();
  int answers = 0;
  while (holder().picture().empty() &&
         std::chrono::steady_clock::now() - began < std::chrono::seconds(4)) {
    bool wasFetching = holder().fetching();
    menu->frame();
    if (wasFetching && !holder().fetching()) {
      ++answers;
      // A minute later at once, so the next answer comes while the picture
      // still downloads.
      menu->engine().service<DayClock>().set(kToday.plusSeconds(61 * (answers + 1)));
    }
    EXPECT_LE(http.running(), 2u);  // a settings fetch and one picture
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(holder().picture().width, 300);
  EXPECT_GE(answers, 5);
  EXPECT_EQ(server.count("GET /late.png"), 1);
}

// No frame waits on a picture: the worker decodes it while frames run on,
// and one it has not decoded within its budget is dropped with a line.
TEST_F(PromoTest, PicturesAreDecodedOffTheFrameLoopWithinABudget) {
  server.serve("/big.png", pngText(stripes(2048, 2048)));
  server.serve("/brackenfold.html", answer("Forest", "/big.png"));
  start();
  auto& worker = menu->engine().service<PictureWorker>();
  worker.setWaitEachPoll(false);
  for (int i = 0; i < 100 && worker.pending() == 0; ++i) menu->frame();
  ASSERT_EQ(worker.pending(), 1u);
  EXPECT_TRUE(holder().picture().empty());
  auto began = std::chrono::steady_clock::now();
  while (worker.pending() > 0 && std::chrono::steady_clock::now() - began < std::chrono::seconds(20))
    menu->frame();
  EXPECT_EQ(holder().picture().width, 2048);
  EXPECT_EQ(prefs().getInt("BannerPicture/Forest_w"), 2048);
  EXPECT_EQ(menu->traced("log"), 0);

  server.serve("/brackenfold.html", answer("Meadow", "/big.png"));
  start("/brackenfold.html", "", kToday.plusSeconds(2 * 86400));
  menu->engine().service<PictureWorker>().setBudget(0.0);
  settle();
  EXPECT_EQ(menu->traced("log", "error picture banner \"Meadow\" dropped: not decoded within 0 s"),
            1);
  EXPECT_TRUE(holder().picture().empty());
  EXPECT_FALSE(prefs().hasKey("BannerPicture/Meadow"));
}

TEST_F(PromoTest, ThePictureRoundTripsThroughTheCacheUnderEachName) {
  server.serve("/brackenfold.html", answer("Forest"));
  start();
  settle();
  Image sent = stripes(300, 100);
  auto stored = base64Decode(prefs().getString("BannerPicture/Forest"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, encodePng(sent));
  EXPECT_EQ(prefs().getInt("BannerPicture/Forest_w"), 300);
  EXPECT_EQ(prefs().getInt("BannerPicture/Forest_h"), 100);
  Image back = holder().RetriveTexture("Forest");
  EXPECT_EQ(back.width, 300);
  EXPECT_EQ(back.height, 100);
  EXPECT_EQ(back.rgba, sent.rgba);
  EXPECT_TRUE(menu->component<UITexture>("Promo/Dialog/Banner").hasImage());

  // A new game: its picture goes under its own name, and the old game's
  // picture goes, so the store holds one banner picture whatever the server
  // names.
  server.serve("/meadow.png", pngText(stripes(64, 32)));
  server.serve("/brackenfold.html", answer("Meadow", "/meadow.png"));
  start("/brackenfold.html", "", kToday.plusSeconds(4 * 86400));
  settle();
  EXPECT_EQ(prefs().getInt("BannerPicture/Meadow_w"), 64);
  for (const char* gone : {"BannerPicture/Forest", "BannerPicture/Forest_w", "BannerPicture/Forest_h"})
    EXPECT_FALSE(prefs().hasKey(gone)) << gone;
  EXPECT_TRUE(holder().RetriveTexture("Forest").empty());

  // Offline at the next start: the cached picture is shown once the worker
  // has decoded it.
  start("/missing", "", kToday.plusSeconds(4 * 86400));
  EXPECT_FALSE(menu->component<UITexture>("Promo/Dialog/Banner").hasImage());
  menu->frames(2);
  EXPECT_EQ(holder().picture().width, 64);
  EXPECT_TRUE(menu->component<UITexture>("Promo/Dialog/Banner").hasImage());
}

// Hostile or broken pictures: the cached banner stays, in memory and in the
// store, and the menu runs on.
TEST_F(PromoTest, APictureThatFailsOrDoesNotDecodeLeavesTheCachedBanner) {
  server.serve("/brackenfold.html", answer("Forest"));
  start();
  settle();
  std::string cached = prefs().getString("BannerPicture/Forest");
  ASSERT_FALSE(cached.empty());
  int day = 0;
  for (const char* picture :
       {"/huge.png", "/garbage.png", "/truncated", "/loop", "/to-file", "/missing"}) {
    server.serve("/brackenfold.html", answer("Forest", picture));
    day += 2;  // past the interval each time
    start("/brackenfold.html", "", kToday.plusSeconds(day * 86400));
    settle();
    EXPECT_EQ(menu->traced("http", std::string("GET ") + server.url(picture)), 1) << picture;
    EXPECT_EQ(holder().picture().width, 300) << picture;
    EXPECT_TRUE(menu->component<UITexture>("Promo/Dialog/Banner").hasImage()) << picture;
    EXPECT_EQ(prefs().getString("BannerPicture/Forest"), cached) << picture;
  }
}

TEST_F(PromoTest, ACacheThatIsNotAPictureShowsNoPictureAndKeepsTheStore) {
  for (std::string text : {std::string("!!not base64!!"),
                           base64Encode(std::vector<std::uint8_t>({1, 2, 3, 4, 5, 6, 7, 8, 9}))}) {
    start("/missing");
    prefs().setInt("BannerStatus", 1);
    prefs().setString("BannerName", "Forest");
    prefs().setString("BannerPicture/Forest", text);
    start("/missing", "", kToday.plusSeconds(-1));
    menu->frame();
    EXPECT_TRUE(buttonShown());
    menu->frame();  // the worker has tried the cached text
    EXPECT_TRUE(holder().picture().empty());
    EXPECT_FALSE(menu->component<UITexture>("Promo/Dialog/Banner").hasImage());
    EXPECT_EQ(prefs().getString("BannerPicture/Forest"), text);
  }
}

// A child must not reach the store by two taps: on Android as on the
// iPhone, "Get it" shows the parental gate, and only a passed gate opens the
// platform's link; a cancel, the gate's close control or a gate hidden from
// elsewhere opens nothing.
TEST_F(PromoTest, TheStoreLinkOpensOnlyAfterAPassedGateOnEveryPlatform) {
  server.serve("/brackenfold.html", answer());
  start();
  settle();
  struct Case {
    PlatformKind platform;
    const char* link;
    int languageLines;
  } cases[] = {{PlatformKind::Android, "market://details?id=forest", 0},
               {PlatformKind::IPhone, "https://apps.example/forest", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(platformName(c.platform));
    prefs().setInt("BannerStatus", 1);
    auto ask = [&] {
      start("/brackenfold.html", "", kToday, c.platform);
      menu->frame();
      holder().ShowNewBannerDownloadDialog();
      holder().DownloadNewGame();
      return &menu->component<ParentCheck>("Promo/Gate");
    };
    auto enter = [&](int digit) {
      menu->object("Promo/Gate")
          .getByKind("ParentCheck")
          ->callOperation("ParentEnterNummer" + std::to_string(digit));
      menu->seconds(0.15);
    };

    ParentCheck* gate = ask();
    EXPECT_EQ(menu->traced("open-url"), 0) << "nothing opens before the gate";
    EXPECT_FALSE(menu->object("Promo/Dialog").activeOwn()) << "the gate takes the dialog's place";
    EXPECT_EQ(menu->traced("log", "info English"), c.languageLines);
    EXPECT_TRUE(menu->object("Promo/Gate").activeOwn());
    menu->seconds(1.0);
    auto digits = gate->digits();
    enter(digits[0]);
    enter(digits[1]);
    EXPECT_EQ(menu->traced("open-url"), 0);
    enter(digits[2]);
    EXPECT_EQ(menu->traced("open-url"), 1);
    EXPECT_EQ(menu->traced("open-url", c.link), 1);
    EXPECT_FALSE(menu->object("Promo/Gate").activeOwn());
    EXPECT_FALSE(menu->object("Promo/Dialog").activeOwn());
    EXPECT_EQ(prefs().getInt("BannerStatus"), 0);
    EXPECT_FALSE(holder().isScheduled("CheckParentDownloadApp"));
    start("/brackenfold.html", "", kToday, c.platform);
    menu->frame();
    EXPECT_FALSE(buttonShown()) << "the offer ends with the opened link";

    // Two wrong digits cancel: the gate goes, nothing opens.
    prefs().setInt("BannerStatus", 1);
    gate = ask();
    int wrong = 1;
    while (wrong == gate->digits()[0]) ++wrong;
    enter(wrong);
    enter(wrong);
    EXPECT_FALSE(menu->object("Promo/Gate").activeOwn());
    EXPECT_FALSE(holder().isScheduled("CheckParentDownloadApp"));
    EXPECT_EQ(menu->traced("open-url"), 0);
    EXPECT_TRUE(menu->object("Promo/Dialog").activeOwn());

    // The gate's close control gives up as well.
    ask();
    holder().CloseParentCheck();
    menu->seconds(0.15);
    EXPECT_FALSE(menu->object("Promo/Gate").activeOwn());
    EXPECT_FALSE(holder().isScheduled("CheckParentDownloadApp"));

    // A gate closed from elsewhere ends the poll too.
    ask();
    menu->object("Promo/Gate").setActive(false);
    menu->seconds(0.15);
    EXPECT_FALSE(holder().isScheduled("CheckParentDownloadApp"));
    EXPECT_EQ(menu->traced("open-url"), 0);

    // Without the link to open there is no gate and nothing opens.
    holder().BannerTargetUrlGoogle = "";
    holder().DownloadNewGame();
    EXPECT_FALSE(menu->object("Promo/Gate").activeOwn());
    EXPECT_FALSE(holder().isScheduled("CheckParentDownloadApp"));
  }

  // Elsewhere the dialog opens nothing, gate or not.
  start("/brackenfold.html", "", kToday, PlatformKind::Other);
  menu->frame();
  holder().DownloadNewGame();
  EXPECT_FALSE(menu->object("Promo/Gate").activeOwn());
  menu->seconds(0.5);
  EXPECT_EQ(menu->traced("open-url"), 0);
}

// Without a gate to ask, the link stays closed and the log says why.
TEST_F(PromoTest, AStoreLinkWithoutAGateStaysClosed) {
  server.serve("/brackenfold.html", answer());
  start();
  settle();
  start("/brackenfold.html", "", kToday, PlatformKind::Android);
  menu->frame();
  holder().ParentCheck.reset();
  holder().DownloadNewGame();
  auto& shop = menu->component<GuiBanner>("Shop");
  shop.ParentCheck = &menu->object("Promo/Button");  // not a gate
  shop.DownloadApp();
  menu->seconds(0.5);
  EXPECT_EQ(menu->traced("open-url"), 0);
  EXPECT_EQ(
      menu->traced(
          "log",
          "error MoreGameHolder: no parental gate at ParentCheck; the store link stays closed"),
      1);
  EXPECT_EQ(
      menu->traced("log",
                   "error GuiBanner: no parental gate at ParentCheck; the store link stays closed"),
      1);
}

TEST_F(PromoTest, OpeningAndClosingTheDialogHidesTheButtonForThisVisitOnly) {
  server.serve("/brackenfold.html", answer());
  start();
  settle();
  start();
  menu->frame();
  ASSERT_TRUE(buttonShown());
  holder().ShowNewBannerDownloadDialog();
  holder().CloseNewBannerDownloadDialog();
  menu->frames(3);
  EXPECT_FALSE(buttonShown());
  EXPECT_FALSE(menu->object("Promo/Dialog").activeOwn());
  EXPECT_EQ(holder().BannerStatus, 0);
  EXPECT_EQ(prefs().getInt("BannerStatus"), 1);
  start();
  menu->frame();
  EXPECT_TRUE(buttonShown());
}

TEST_F(PromoTest, GuiBannerOpensThePlatformsShopLinkOnlyBehindTheGate) {
  struct Case {
    PlatformKind platform;
    const char* opened;
  } cases[] = {{PlatformKind::Android, "market://details?id=shop"},
               {PlatformKind::IPhone, "https://apps.example/shop"},
               {PlatformKind::Other, nullptr}};
  for (auto& c : cases) {
    SCOPED_TRACE(platformName(c.platform));
    start("/missing", "", kToday, c.platform);
    auto& shop = menu->component<GuiBanner>("Shop");
    shop.DownloadApp();
    menu->seconds(0.3);
    EXPECT_EQ(menu->traced("open-url"), 0);
    EXPECT_EQ(menu->object("Promo/Gate").activeOwn(), c.opened != nullptr);
    if (!c.opened) continue;
    auto digits = menu->component<ParentCheck>("Promo/Gate").digits();
    for (int d : digits)
      menu->component<ParentCheck>("Promo/Gate")
          .callOperation("ParentEnterNummer" + std::to_string(d));
    menu->seconds(0.15);
    EXPECT_EQ(menu->traced("open-url"), 1);
    EXPECT_EQ(menu->traced("open-url", c.opened), 1);
    EXPECT_FALSE(menu->object("Promo/Gate").activeOwn());
    EXPECT_FALSE(shop.isScheduled("CheckParentDownloadApp"));

    // Cancelled by its close control: nothing opens.
    menu->clearTrace();
    shop.DownloadApp();
    shop.CloseParentCheck();
    menu->seconds(0.15);
    EXPECT_FALSE(menu->object("Promo/Gate").activeOwn());
    EXPECT_EQ(menu->traced("open-url"), 0);
  }
  start("/missing", "", kToday, PlatformKind::Android);
  menu->component<GuiBanner>("Shop").ShopURLGoogle = "";
  menu->component<GuiBanner>("Shop").DownloadApp();
  EXPECT_FALSE(menu->object("Promo/Gate").activeOwn());
  menu->seconds(0.3);
  EXPECT_EQ(menu->traced("open-url"), 0);
  EXPECT_EQ(menu->traced("log"), 0);
}

TEST_F(PromoTest, SampleRequestsLogTheirOutcome) {
  server.serve("/script.php", "");
  std::string unreachable = "http://127.0.0.1:1/script.php";
  TestScene s;
  s.engine().service<HttpClient>().setWaitEachPoll(true);
  s.loadJson(R"({"objects": [
    {"name": "Get", "components": [{"kind": "GetURL", "url": ")" +
             server.url("/script.php") + R"("}]},
    {"name": "Post", "components": [{"kind": "PostURL", "url": ")" +
             server.url("/script.php") + R"("}]},
    {"name": "Lost", "components": [{"kind": "GetURL", "url": ")" +
             unreachable + R"("}]}]})");
  s.frames(3);
  EXPECT_EQ(s.traced("log", "info WWW Ok!: "), 2);
  int errors = 0;
  for (auto& line : s.trace())
    if (line.find(" log info WWW Error: ") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1);
  auto got = server.requests();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"GET /script.php?var1=value2&var2=value2",
                                           "POST /script.php var1=value1&var2=value2"}));
}

}  // namespace
}  // namespace pb
