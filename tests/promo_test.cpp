// The cross-promotion banner against a real promo server on loopback: the
// settings fetch and its interval, the picture cache, the new-game dialog and
// the store links, and the two sample requests.
#include <gtest/gtest.h>
#include <unistd.h>

#include "loopback_server.h"
#include "parent_area/parent_check.h"
#include "platform/assets/picture_codec.h"
#include "platform/net/http_client.h"
#include "platform/services/base64.h"
#include "platform/services/day_clock.h"
#include "platform/ui/ui_texture.h"
#include "promo/gui_banner.h"
#include "promo/more_game_holder.h"
#include "scene_fixture.h"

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
    prefsDir = fs::temp_directory_path() /
               ("pb-promo-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(prefsDir);
    fs::create_directories(prefsDir);
    server.serve("/banner.png", pngText(stripes(300, 100)));
  }
  ~PromoTest() override {
    menu.reset();
    fs::remove_all(prefsDir);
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

  fs::path prefsDir;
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

TEST_F(PromoTest, ThePictureRoundTripsThroughTheCacheUnderEachName) {
  server.serve("/brackenfold.html", answer("Forest"));
  start();
  settle();
  Image sent = stripes(300, 100);
  auto stored = base64Decode(prefs().getString("Forest"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, encodePng(sent));
  EXPECT_EQ(prefs().getInt("Forest_w"), 300);
  EXPECT_EQ(prefs().getInt("Forest_h"), 100);
  Image back = holder().RetriveTexture("Forest");
  EXPECT_EQ(back.width, 300);
  EXPECT_EQ(back.height, 100);
  EXPECT_EQ(back.rgba, sent.rgba);
  EXPECT_TRUE(menu->component<UITexture>("Promo/Dialog/Banner").hasImage());

  // A new game: its picture goes under its own name, the old one stays.
  server.serve("/meadow.png", pngText(stripes(64, 32)));
  server.serve("/brackenfold.html", answer("Meadow", "/meadow.png"));
  start("/brackenfold.html", "", kToday.plusSeconds(4 * 86400));
  settle();
  EXPECT_EQ(prefs().getInt("Meadow_w"), 64);
  EXPECT_EQ(prefs().getInt("Forest_w"), 300);
  EXPECT_EQ(holder().RetriveTexture("Forest").rgba, sent.rgba);

  // Offline at the next start: the cached picture is shown.
  start("/missing", "", kToday.plusSeconds(4 * 86400));
  EXPECT_FALSE(menu->component<UITexture>("Promo/Dialog/Banner").hasImage());
  menu->frame();
  EXPECT_EQ(holder().picture().width, 64);
  EXPECT_TRUE(menu->component<UITexture>("Promo/Dialog/Banner").hasImage());
}

// Hostile or broken pictures: the cached banner stays, in memory and in the
// store, and the menu runs on.
TEST_F(PromoTest, APictureThatFailsOrDoesNotDecodeLeavesTheCachedBanner) {
  server.serve("/brackenfold.html", answer("Forest"));
  start();
  settle();
  std::string cached = prefs().getString("Forest");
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
    EXPECT_EQ(prefs().getString("Forest"), cached) << picture;
  }
}

TEST_F(PromoTest, ACacheThatIsNotAPictureShowsNoPictureAndKeepsTheStore) {
  for (std::string text : {std::string("!!not base64!!"),
                           base64Encode(std::vector<std::uint8_t>({1, 2, 3, 4, 5, 6, 7, 8, 9}))}) {
    start("/missing");
    prefs().setInt("BannerStatus", 1);
    prefs().setString("BannerName", "Forest");
    prefs().setString("Forest", text);
    start("/missing", "", kToday.plusSeconds(-1));
    menu->frame();
    EXPECT_TRUE(holder().picture().empty());
    EXPECT_FALSE(menu->component<UITexture>("Promo/Dialog/Banner").hasImage());
    EXPECT_TRUE(buttonShown());
    EXPECT_EQ(prefs().getString("Forest"), text);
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
