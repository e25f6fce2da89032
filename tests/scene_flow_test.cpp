// Moving between the game's real scenes: the level hand-off through the
// loader scene, the back key in a level, and quitting on the back key.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "refusing_port.h"
#include "shell/gui_back_button.h"
#include "shell/level_handoff.h"

namespace pb {
namespace {

// Runs the game's real scenes one frame at a time and records the name in each scene-load trace
// line, so that tests can compare the exact order of loads. A test puts a first scene in place at
// once with loadSceneNow or loadSceneText, then triggers a change and steps frames until it has
// taken effect. The back key is set anew for every frame, so it counts as held only in frames that
// ask for it.
class SceneFlowTest : public ::testing::Test {
 protected:
  SceneFlowTest() {
    EngineConfig c;
    c.contentDir = PB_CONTENT_DIR;
    c.quietLog = true;
    c.promoEndpoint = test::refusingEndpoint();
    engine = std::make_unique<Engine>(c);
    engine->trace().setSink([this](const std::string& line) {
      if (line.find(" scene-load ") != std::string::npos)
        loads.push_back(line.substr(line.rfind(' ') + 1));
    });
  }
  void frame(bool back = false) {
    engine->input().backKeyDown = back;
    engine->step(1.0 / 60.0);
  }
  std::vector<GameObject*> carriers() { return engine->findAllWithTag(kCarrierTag); }

  std::unique_ptr<Engine> engine;
  std::vector<std::string> loads;
};

TEST_F(SceneFlowTest, CarrierTakesTheLevelThroughTheLoaderAndIsGoneInTheLevel) {
  engine->loadSceneNow("mainmenu");
  frame();
  handOffToLevel(*engine, "Farm");
  frame();
  ASSERT_EQ(engine->sceneName(), "Loading");
  ASSERT_EQ(carriers().size(), 1u);
  EXPECT_EQ(carriers()[0]->name(), "Farm");
  // Each hop takes one frame: the first brought the loader scene, this one the level named by the
  // carrier.
  frame();
  EXPECT_EQ(engine->sceneName(), "Farm");
  // The level may hold carriers of its own, so only one named after the level counts as left over.
  for (auto* c : carriers()) EXPECT_NE(c->name(), "Farm") << "the menu's carrier came along";
  EXPECT_EQ(loads, (std::vector<std::string>{"MainMenu", "Loading", "Farm"}));
}

TEST_F(SceneFlowTest, BackButtonTwiceGoesThroughTheLoaderOnceToTheMenu) {
  engine->loadSceneNow("Farm");
  frame();
  auto* back = engine->findPath("GUI")->get<GUIBackButton>();
  ASSERT_NE(back, nullptr);
  back->BackToMainMenu();
  back->BackToMainMenu();
  // Two frames would do for the two loads; the third would reveal a second trip caused by the
  // repeated call.
  frame();
  frame();
  frame();
  EXPECT_EQ(loads, (std::vector<std::string>{"Farm", "Loading", "MainMenu"}));
}

TEST_F(SceneFlowTest, HoldingTheBackKeyInALevelLoadsTheMenuInThatFrame) {
  engine->loadSceneNow("Farm");
  frame();
  frame();
  EXPECT_EQ(engine->sceneName(), "Farm");
  frame(true);
  EXPECT_EQ(engine->sceneName(), "MainMenu");
  EXPECT_EQ(loads, (std::vector<std::string>{"Farm", "MainMenu"}));
}

TEST_F(SceneFlowTest, LoaderWithoutACarrierGoesToTheMenu) {
  engine->loadSceneNow("loading");
  frame();
  EXPECT_EQ(engine->sceneName(), "MainMenu");
}

TEST_F(SceneFlowTest, QuitOnTheFirstFrameTheBackKeyIsDown) {
  engine->loadSceneText(
      R"({"objects": [{"name": "q", "components": [{"kind": "QuitScriptAndroid"}]}]})",
      "quit.json");
  frame();
  frame();
  EXPECT_FALSE(engine->app().quitRequested());
  frame(true);
  EXPECT_TRUE(engine->app().quitRequested());
}

}  // namespace
}  // namespace pb
