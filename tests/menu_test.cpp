// The main menu: the dragged camera with glide and spring-back, the layer
// wrap-around, the level picker, and tap-to-load objects.
#include <gtest/gtest.h>
#include <unistd.h>

#include "menu/in_app.h"
#include "menu/main_menu_move_camera_script.h"
#include "menu/rest_scroll_layer.h"
#include "platform/input/gesture_recognizer.h"
#include "platform/physics/box_collider.h"
#include "platform/services/preferences.h"
#include "scene_fixture.h"
#include "shell/level_handoff.h"
#include "temp_dir.h"

namespace pb {
namespace {

using test::SceneOptions;
using test::sceneWithCamera;
using test::TestScene;

// A camera that shows one world unit per pixel (720 px high, orthographic
// size 360), with the scroller at its default bounds -400..1000.
class Scroller : public ::testing::Test {
 protected:
  // The frame after loading lets the components start before a test moves the camera or the
  // finger.
  Scroller() {
    s.loadJson(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [
        {"kind": "Camera", "orthographicSize": 360}, {"kind": "MainMenuMoveCameraScript"}]},
      {"name": "Gestures", "components": [{"kind": "GestureRecognizer"}]}]})");
    s.frame();
  }
  GameObject& cam() { return s.object("Cam"); }
  MainMenuMoveCameraScript& script() { return s.component<MainMenuMoveCameraScript>("Cam"); }
  float x() { return cam().position().x; }
  TestScene s;
};

// The strip moves with the finger, so the camera moves against it: 100 px to the right puts x at
// -100.
TEST_F(Scroller, TheCameraFollowsTheFingerThenGlidesWithDecay) {
  s.drag({600, 360}, {700, 360}, 10, 0, false);  // 10 px a frame to the right
  EXPECT_FLOAT_EQ(x(), -100.0f) << "the pictures move with the finger";
  s.up();
  std::vector<float> xs{x()};
  for (int i = 0; i < 4; ++i) {
    s.frame();
    xs.push_back(x());
  }
  // Each glide step is the one before times this factor. At 60 frames a second it is 1 - 3/60 =
  // 0.95, so the first step after the finger lifts is -9.5 units.
  const float decay = 1.0f - 3.0f * static_cast<float>(s.dt());
  EXPECT_NEAR(xs[1] - xs[0], -10.0f * decay, 1e-3f);
  for (int i = 2; i < 5; ++i)
    EXPECT_NEAR((xs[i] - xs[i - 1]) / (xs[i - 1] - xs[i - 2]), decay, 1e-4f);
  s.seconds(5.0);
  // The steps still to come add up to -10 * 0.95 / 0.05 = -190, so the camera ends near -290.
  // After five seconds the rest of the series is far smaller than the tolerance.
  EXPECT_NEAR(x(), -100.0f - 10.0f * decay / (1.0f - decay), 0.5f)
      << "the glide sums to a geometric series";
}

TEST_F(Scroller, AFingerRestingAfterADragHoldsTheStrip) {
  s.drag({600, 360}, {700, 360}, 10, 0, false);
  const float held = x();
  // The last drag step was 10 px, yet the glide velocity must fall to zero while the finger is
  // still down, or the strip would slide away under it.
  s.frames(30);  // the finger rests on the screen
  EXPECT_FLOAT_EQ(x(), held);
  EXPECT_EQ(script().glideVelocity(), glm::vec2(0.0f));
  s.move({710, 360});
  s.frame();
  EXPECT_FLOAT_EQ(x(), held - 10.0f) << "and follows it again when it moves";
}

TEST_F(Scroller, RestsWithinTheMarginWithoutSpringingBack) {
  // Both starts lie outside the bounds -400..1000 but less than 100 units outside, by 50 and by
  // 99. The next test starts 101 units out on either side.
  for (float start : {-450.0f, 1099.0f}) {
    cam().setPosition({start, 0, -10});
    s.seconds(2.0);
    EXPECT_FLOAT_EQ(x(), start);
    EXPECT_FALSE(script().springingBack());
  }
}

TEST_F(Scroller, BeyondTheMarginItSpringsBackJustInsideTheBound) {
  struct Case {
    float start, z, lo, hi;
  };
  // The spring-back moves in steps, so it may end slightly inside the bound. At 60 frames a second
  // this allows about 2.02 units: -400 to -397.98 on the left, 997.98 to 1000 on the right.
  const float step = static_cast<float>(s.dt()) + 2.0f;
  // The first two cases keep z at -10, where it must not change at all. The third starts at z = -4
  // to show that the spring-back also pulls the depth.
  for (Case c : {Case{-501.0f, -10.0f, -400.0f, -400.0f + step},
                 Case{1101.0f, -10.0f, 1000.0f - step, 1000.0f},
                 Case{-700.0f, -4.0f, -400.0f, -400.0f + step}}) {
    cam().setPosition({c.start, 0, c.z});
    s.frame();
    EXPECT_TRUE(script().springingBack());
    float zBefore = cam().position().z;
    // The cap makes a spring-back that never ends fail the test instead of hanging it.
    ASSERT_TRUE(s.runUntil([&] { return !script().springingBack(); }, 2000));
    EXPECT_GE(x(), c.lo);
    EXPECT_LE(x(), c.hi);
    EXPECT_LE(cam().position().z, zBefore) << "pulled toward z = -10";
    if (c.z == -10.0f) {
      EXPECT_FLOAT_EQ(cam().position().z, -10.0f);
    }
    float rest = x();
    s.seconds(1.0);
    EXPECT_FLOAT_EQ(x(), rest) << "it stays where the spring-back left it";
  }
}

TEST_F(Scroller, DragsAreIgnoredWhileSpringingBack) {
  cam().setPosition({-600, 0, -10});
  // The spring-back has to be under way before the finger goes down, so one frame runs at -600
  // first.
  s.frame();
  float before = x();
  s.drag({100, 360}, {700, 360}, 10, 0, false);  // would move the camera 600 units left
  // The spring-back alone raises x. An accepted drag would have lowered it, and would have left a
  // glide velocity behind.
  EXPECT_GT(x(), before);
  EXPECT_EQ(script().glideVelocity(), glm::vec2(0.0f));
}

TEST(RestScrollLayer, JumpsOnlyOnceTheLowerLimitIsReached) {
  // The limit itself counts as reached, and -699.9 does not. The jump sets x to 700 whatever the
  // overshoot: -900 also lands on 700, not on 500. The y and z values are kept.
  for (auto [startX, expectedX] :
       {std::pair{-700.0f, 700.0f}, {-699.9f, -699.9f}, {-900.0f, 700.0f}}) {
    TestScene s;
    s.loadJson(
        R"({"objects": [{"name": "Clouds", "position": [0, 5, 2], "components": [{"kind": "RestScrollLayer"}]}]})");
    s.object("Clouds").setLocalPosition({startX, 5, 2});
    s.frame();
    EXPECT_EQ(s.object("Clouds").localPosition(), glm::vec3(expectedX, 5, 2)) << startX;
  }
}

// The picker, on a small menu: two pictures, a collider in front of one, a
// child collider without the marker.
const std::string kPickerScene = sceneWithCamera(R"(
  {"name": "Levels", "components": [{"kind": "InApp"}], "children": [
    {"name": "Forest", "position": [-4, 0, 0],
     "components": [{"kind": "BoxCollider", "size": [3, 3, 1]}, {"kind": "Level"}],
     "children": [{"name": "Sign", "position": [0, -1, -1], "components": [{"kind": "BoxCollider"}]}]},
    {"name": "Pond", "position": [4, 0, 0],
     "components": [{"kind": "BoxCollider", "size": [3, 3, 1]}, {"kind": "Level"}]}]},
  {"name": "Cloud", "position": [4, 1, -2], "components": [{"kind": "BoxCollider"}]},
  {"name": "LevelCarrier", "tag": "Respawn"})");

class Picker : public ::testing::Test {
 protected:
  Picker() {
    s.loadJson(kPickerScene);
    s.frame();
  }
  // Gives the screen point that shows a world position, so that tests can tap places other than an
  // object's centre.
  glm::vec2 at(glm::vec3 world) { return s.mainCamera().worldToScreenPoint(world); }
  TestScene s;
};

TEST_F(Picker, ShortAndDoubleTapsGoThroughTheLoaderWithTheCarrierNamedAfterThePicture) {
  s.tapObject("Levels/Forest");
  EXPECT_EQ(s.sceneName(), "Loading");
  GameObject* carrier = s.engine().findWithTag(kCarrierTag);
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(carrier->name(), "Forest");
  // The pick loads only the loader scene. One frame later the loader has moved on to the level the
  // carrier is named after.
  s.frame();
  EXPECT_EQ(s.sceneName(), "Forest");

  s.loadJson(kPickerScene);
  // With a limit of zero no single tap is short enough to pick, so the first tap on Pond leaves
  // the scene alone and the second completes a double tap.
  s.component<GestureRecognizer>("Gestures").shortTapTime = 0.0f;  // double taps only
  s.frame();
  s.tapObject("Levels/Pond");
  EXPECT_EQ(s.sceneName(), "test-scene");
  s.tapObject("Levels/Pond");
  EXPECT_EQ(s.sceneName(), "Loading");
  EXPECT_EQ(s.engine().findWithTag(kCarrierTag)->name(), "Pond");
}

TEST_F(Picker, ACollidersInFrontOrAChildWithoutTheMarkerPickNothing) {
  // The first spot is on Pond but behind Cloud, the second on Forest but behind its child Sign.
  // The third is the gap between the pictures, whose boxes span x -5.5 to -2.5 and 2.5 to 5.5.
  for (glm::vec3 spot : {glm::vec3(4, 1, 0), glm::vec3(-4, -1, 0), glm::vec3(0, 0, 0)}) {
    s.tap(at(spot));
    // A wrong pick could still be pending or already carried out after this frame, so the checks
    // cover the pending load, the scene name and the carrier's name.
    s.frame();
    EXPECT_FALSE(s.engine().pendingLoad());
    EXPECT_EQ(s.sceneName(), "test-scene") << spot.x << "," << spot.y;
    EXPECT_EQ(s.engine().findWithTag(kCarrierTag)->name(), "LevelCarrier");
  }
}

TEST(PickerWithoutCarrier, LoadsTheLevelDirectly) {
  TestScene s;
  s.loadJson(kPickerScene);
  s.frame();
  s.engine().destroy(s.object("LevelCarrier"));
  s.frame();
  s.tapObject("Levels/Pond");
  // With a carrier this tap would end in Loading; without one there is no name to hand over, and
  // the level is loaded at once.
  EXPECT_EQ(s.scenesLoaded().back(), "Pond");
}

TEST(PickerPrefs, CameraXPosHoldsTheLastPickAfterARestart) {
  test::TempDir dir("pb-picker");
  {
    SceneOptions o;
    o.prefs = dir;
    TestScene s(o);
    s.loadJson(kPickerScene);
    s.frame();
    s.mainCamera().gameObject().setPosition({1.5f, 0, -10});
    s.tapObject("Levels/Pond");
    s.loadJson(kPickerScene);
    s.frame();
    // A different camera position for the second pick shows that the stored value is replaced, not
    // kept from the first.
    s.mainCamera().gameObject().setPosition({-2.25f, 0, -10});
    s.tapObject("Levels/Forest");
    EXPECT_FLOAT_EQ(s.engine().prefs().getFloat(kCameraXPosKey), -2.25f);
  }
  SceneOptions o;
  o.prefs = dir;
  TestScene restarted(o);
  // No scene is loaded here, so the value can come only from the saved prefs. The fallback 99
  // makes a missing key fail.
  EXPECT_FLOAT_EQ(restarted.engine().prefs().getFloat(kCameraXPosKey, 99.0f), -2.25f);
  std::filesystem::remove_all(dir);
}

// Tap-to-load objects in a level.
TEST(LoadLevelTap, TappedObjectLoadsTheLoaderOrNothingWhenSomethingIsInFront) {
  const std::string scene = sceneWithCamera(R"(
    {"name": "Pond", "position": [-3, 0, 0], "components": [{"kind": "BoxCollider", "size": [2, 2, 1]}, {"kind": "LoadLevel"}]},
    {"name": "Leaf", "position": [-3, 0.8, -1], "components": [{"kind": "BoxCollider", "size": [2, 0.5, 1]}]},
    {"name": "LevelCarrier", "tag": "Respawn"})");
  TestScene s;
  s.loadJson(scene);
  s.frame();
  // Leaf covers y 0.55 to 1.05 in front of Pond, whose box runs from -1 to 1. A tap at 0.8
  // therefore meets Leaf first, and one at -0.5 reaches Pond.
  s.tap(s.mainCamera().worldToScreenPoint({-3, 0.8f, 0}));  // on the leaf
  EXPECT_FALSE(s.engine().pendingLoad());
  s.tap(s.mainCamera().worldToScreenPoint({-3, -0.5f, 0}));
  EXPECT_EQ(s.scenesLoaded().back(), "Loading");
  s.frame();
  EXPECT_EQ(s.sceneName(), "Pond");

  // Without a carrier the loader scene finds nothing and goes to the menu.
  s.loadJson(sceneWithCamera(R"(
    {"name": "Pond", "components": [{"kind": "BoxCollider"}, {"kind": "LoadLevel"}]})"));
  s.frame();
  // Drops the loads recorded so far, so that the list below holds only what this tap causes.
  s.clearTrace();
  s.tapObject("Pond");
  s.frames(2);
  EXPECT_EQ(s.scenesLoaded(), (std::vector<std::string>{"Loading", "MainMenu"}));
}

}  // namespace
}  // namespace pb
