// The dialog manager of the main menu: dialogs, the gate poll, the
// background switching and the back key.
#include "parent_area/gui_buttons.h"

#include <gtest/gtest.h>

#include <functional>

#include "parent_area/parent_check.h"
#include "parent_area_fixture.h"
#include "platform/input/hit_test.h"

namespace pb::test {
namespace {

class DialogManager : public ::testing::Test {
 protected:
  void SetUp() override {
    s.loadJson(parentAreaScene());
    s.frame();
    gui = &s.component<GuiButtons>("GUI");
  }
  bool active(const char* path) { return s.object(path).activeOwn(); }
  // Whether a tap on the level picture would find it (its collider is on).
  bool levelTakesTaps() {
    glm::vec2 p = s.screenPointOfWorld({0, -20, 0});
    return hitTestCollider(s.engine(), p) == &s.object("Levels/Farm");
  }
  void back(int frames = 1) {
    s.setBackKey(true);
    s.frames(frames);
    s.setBackKey(false);
  }
  bool quit() { return s.engine().app().quitRequested(); }
  // Opens the settings dialog through a passed gate.
  void openSettings() {
    gui->OpenSettingAppsDialog();
    gui->ParentCheckStatus = 2;
    s.seconds(0.1);
    ASSERT_TRUE(active("GUI/Settings"));
  }

  TestScene s{{.width = 1024, .height = 768}};
  GuiButtons* gui = nullptr;
};

TEST_F(DialogManager, StartWritesOneErrorLinePerMissingStoreIdentifier) {
  TestScene t;
  t.loadJson(parentAreaScene(R"(, "AndroidRateApp": "", "IphoneRateApp": "")"));
  t.frame();
  EXPECT_EQ(t.traced("log", "error you need IphoneRateApp!!!"), 1);
  EXPECT_EQ(t.traced("log", "error you need AndroidRateApp!!!"), 1);
  EXPECT_EQ(s.traced("log"), 0) << "both identifiers set: nothing to say";
}

TEST_F(DialogManager, BackKeyWithNoDialogOpenEndsTheGameInThatFrame) {
  s.clearTrace();
  back();
  EXPECT_TRUE(quit());
  EXPECT_EQ(s.traced("log", "info exit"), 1);
  EXPECT_EQ(s.traced("quit"), 1);
}

TEST_F(DialogManager, ABackKeyHeldOnFromTheLevelDoesNotEndTheGame) {
  TestScene t;
  t.setBackKey(true);
  t.loadJson(parentAreaScene());
  t.frames(8);  // a press of a few frames that already brought the menu back
  EXPECT_FALSE(t.engine().app().quitRequested());
  t.setBackKey(false);
  t.frame();
  t.setBackKey(true);
  t.frame();
  EXPECT_TRUE(t.engine().app().quitRequested());
}

TEST_F(DialogManager, BackKeyClosesTheSettingsDialogAndStartsACoolDown) {
  openSettings();
  EXPECT_FALSE(active("GUI/SettingButton"));
  back();
  EXPECT_FALSE(active("GUI/Settings"));
  EXPECT_TRUE(active("GUI/SettingButton"));
  EXPECT_FALSE(quit());
  EXPECT_TRUE(gui->coolDown());
  // The level pictures come back 0.4 s after the close, not before.
  s.seconds(0.35);
  EXPECT_FALSE(levelTakesTaps());
  s.seconds(0.1);
  EXPECT_TRUE(levelTakesTaps());
  // 0.5 s after the release a press closes nothing and does not end the game.
  back();
  EXPECT_FALSE(quit());
  // More than 1 s after the last press it does.
  s.seconds(1.05);
  EXPECT_FALSE(gui->coolDown());
  back();
  EXPECT_TRUE(quit());
}

TEST_F(DialogManager, HoldingBackClosesOneDialogPerFrameAndNeverEndsTheGame) {
  gui->OpenRateAppDialog();
  s.object("GUI/NewGame").setActive(true);
  s.setBackKey(true);
  s.frame();
  EXPECT_FALSE(active("GUI/RateApp"));
  EXPECT_TRUE(active("GUI/NewGame"));
  s.frame();
  EXPECT_FALSE(active("GUI/NewGame"));
  s.seconds(2.0);  // still held: every frame re-arms the cool-down
  EXPECT_FALSE(quit());
  s.setBackKey(false);
  s.seconds(1.05);
  back();
  EXPECT_TRUE(quit());
}

TEST_F(DialogManager, AGateCancelOrPassIsActedOnWithinATenthOfASecond) {
  struct Case {
    int status;
    bool settingsShown;
  } cases[] = {{1, false}, {2, true}};
  for (auto c : cases) {
    SCOPED_TRACE(c.status);
    TestScene t({.width = 1024, .height = 768});
    t.loadJson(parentAreaScene());
    t.frame();
    auto& g = t.component<GuiButtons>("GUI");
    g.OpenSettingAppsDialog();
    EXPECT_TRUE(t.object("GUI/Gate").activeOwn());
    t.seconds(0.3);
    EXPECT_TRUE(t.object("GUI/Gate").activeOwn()) << "status 0: the poll goes on";
    g.ParentCheckStatus = c.status;
    t.seconds(0.1);
    EXPECT_FALSE(t.object("GUI/Gate").activeOwn());
    EXPECT_EQ(t.object("GUI/Settings").activeOwn(), c.settingsShown);
    EXPECT_EQ(t.object("GUI/SettingButton").activeOwn(), !c.settingsShown);
    EXPECT_EQ(t.object("GUI/MoreAppsButton").activeOwn(), !c.settingsShown);
    EXPECT_FALSE(g.isScheduled("CheckParentOpenSettingAppsDialog"));
    t.seconds(0.45);
    glm::vec2 p = t.screenPointOfWorld({0, -20, 0});
    EXPECT_EQ(hitTestCollider(t.engine(), p) != nullptr, !c.settingsShown);
    EXPECT_EQ(g.ParentCheckStatus, c.status) << "nothing clears the status";
  }
}

// Whatever dialog closed, and however, both buttons come back with the
// level pictures: a parent who closed a dialog never loses a control.
TEST_F(DialogManager, BothButtonsComeBackAfterEveryClose) {
  struct Case {
    const char* what;
    std::function<void()> open, close;
  } cases[] = {
      {"more-apps dialog", [this] { gui->OpenDownLoadMoreAppsDialog(); },
       [this] { gui->CloseDownloadMoreApps(); }},
      {"settings dialog", [this] { openSettings(); },
       [this] { gui->CloseSettingAppDialogPlain(); }},
      {"rate-app dialog", [this] { gui->OpenRateAppDialog(); },
       [this] { gui->CloseRateAppDialog(); }},
      {"more-apps dialog, by the back key", [this] { gui->OpenDownLoadMoreAppsDialog(); },
       [this] { back(); }},
      {"cancelled gate", [this] { gui->OpenSettingAppsDialog(); },
       [this] { gui->CloseParentCheck(); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.open();
    EXPECT_FALSE(active("GUI/SettingButton"));
    EXPECT_FALSE(active("GUI/MoreAppsButton"));
    EXPECT_FALSE(levelTakesTaps());
    c.close();
    s.seconds(0.5);
    EXPECT_TRUE(active("GUI/SettingButton"));
    EXPECT_TRUE(active("GUI/MoreAppsButton"));
    EXPECT_TRUE(levelTakesTaps());
    s.seconds(1.1);  // past the back key's cool-down
  }
}

TEST_F(DialogManager, ADialogOpenedJustAfterACloseKeepsTheLevelPicturesOff) {
  openSettings();
  gui->CloseSettingAppDialog(true);
  s.seconds(0.2);
  gui->OpenDownLoadMoreAppsDialog();
  s.seconds(1.0);
  EXPECT_FALSE(levelTakesTaps()) << "the pending switch-on was cancelled";
  gui->CloseDownloadMoreApps();
  s.seconds(0.45);
  EXPECT_TRUE(levelTakesTaps());
}

TEST_F(DialogManager, RateAppOpensTheStorePageAndClosesTheDialog) {
  openSettings();
  gui->OpenRateAppDialog();
  EXPECT_FALSE(active("GUI/Settings")) << "the rate-app dialog replaces the settings dialog";
  EXPECT_TRUE(active("GUI/RateApp"));
  s.clearTrace();
  gui->RateAppAndCloseDialog();
  EXPECT_EQ(s.traced("open-url", "market://details?id=org.example.book"), 1);
  EXPECT_FALSE(active("GUI/RateApp"));
  EXPECT_FALSE(active("GUI/Settings"));
  EXPECT_TRUE(active("GUI/SettingButton"));
}

// The rate-app dialog is reached from the settings, behind the gate. Opened
// any other way, its store link asks the gate first: only a pass opens it.
TEST_F(DialogManager, TheRateLinkOutsideThePassedSettingsAsksTheGateFirst) {
  auto& gate = s.component<ParentCheck>("GUI/Gate");
  auto enter = [&](int digit) {
    gate.callOperation("ParentEnterNummer" + std::to_string(digit));
    s.seconds(0.15);
  };
  struct Case {
    const char* how;
    bool pass;
  } cases[] = {{"passed", true}, {"cancelled", false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.how);
    s.clearTrace();
    gui->OpenRateAppDialog();
    gui->RateAppAndCloseDialog();
    EXPECT_EQ(s.traced("open-url"), 0);
    EXPECT_TRUE(active("GUI/Gate"));
    EXPECT_FALSE(active("GUI/RateApp")) << "the gate takes the dialog's place";
    s.seconds(0.5);
    EXPECT_TRUE(active("GUI/Gate")) << "the poll waits";
    auto digits = gate.digits();
    int wrong = digits[0] == 1 ? 2 : 1;
    for (int d : c.pass ? std::vector<int>{digits[0], digits[1], digits[2]}
                        : std::vector<int>{wrong, wrong})
      enter(d);
    EXPECT_FALSE(active("GUI/Gate"));
    EXPECT_EQ(s.traced("open-url", "market://details?id=org.example.book"), c.pass ? 1 : 0);
    EXPECT_EQ(s.traced("open-url"), c.pass ? 1 : 0);
    EXPECT_FALSE(gui->isScheduled("CheckParentRateApp"));
    EXPECT_TRUE(active("GUI/SettingButton"));
    EXPECT_TRUE(active("GUI/MoreAppsButton"));
  }
  // The settings passed, then left for the menu: the next rate link asks again.
  openSettings();
  gui->CloseSettingAppDialogPlain();
  gui->OpenRateAppDialog();
  s.clearTrace();
  gui->RateAppAndCloseDialog();
  EXPECT_EQ(s.traced("open-url"), 0);
  EXPECT_TRUE(active("GUI/Gate"));
  // The gate's close control cancels.
  gui->CloseParentCheck();
  s.seconds(0.15);
  EXPECT_FALSE(active("GUI/Gate"));
  EXPECT_EQ(s.traced("open-url"), 0);
}

TEST_F(DialogManager, BackKeyWhileOnlyTheGateShowsEndsTheGame) {
  gui->OpenSettingAppsDialog();
  s.frame();
  back();
  EXPECT_TRUE(quit());
  EXPECT_TRUE(active("GUI/Gate"));
}

}  // namespace
}  // namespace pb::test
