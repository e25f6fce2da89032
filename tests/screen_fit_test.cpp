/*
 * Checks how the camera, the menu measures and the frame rate text adapt to screen size and frame
 * time. Each test builds a small scene from JSON on a screen or time step of its own, and most run
 * frames before reading the components back. Scenes are made anew for every size, because the
 * camera script changes the objects it fits and a second size would start from moved values.
 */
#include <gtest/gtest.h>

#include "platform/input/camera.h"
#include "platform/render/plain_text.h"
#include "scene_fixture.h"
#include "shell/device_camera_script.h"
#include "shell/fps_display.h"
#include "shell/gui_menu_size.h"

namespace pb::test {
namespace {

// Takes the JSON of one component and splices it in unchecked as the only component of Fit. The
// starting size 100, scale 2 and height 20 are known values, so a test can tell what the script
// changed from what it left alone.
std::string framedScene(const std::string& script) {
  return R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [10, 20, -10],
     "components": [{"kind": "Camera", "orthographicSize": 100}]},
    {"name": "Background", "scale": 2},
    {"name": "Fit", "components": [)" +
         script + "]}]}";
}

struct Band {
  int width, height;
  float size;     // expected orthographic size
  float bgScale;  // expected background scale
  float cameraY;  // expected camera y with offsets 7 (1.7 band) and 9 (2.0 band)
};

// The shape is width over height: 1280x800 is 1.6, just past 3:2, and already gets size 300 and
// the 1.7 settings. In the two lower bands the background keeps its scale of 2 and the camera its
// height of 20; above them the offset is added, 20 + 7 = 27 or 20 + 9 = 29.
TEST(DeviceCameraScript, PicksTheBandOfTheScreenShape) {
  const Band bands[] = {
      {1024, 768, 380, 2, 20},      // 4:3
      {768, 1024, 380, 2, 20},      // portrait counts as the narrowest band
      {1080, 720, 350, 2, 20},      // exactly 3:2 belongs to the lower band
      {1280, 800, 300, 0.3f, 27},   // 16:10
      {1280, 720, 300, 0.3f, 27},   // 16:9
      {2160, 1080, 270, 0.4f, 29},  // 2:1
      {2560, 1080, 270, 0.4f, 29},
  };
  for (const Band& b : bands) {
    SCOPED_TRACE(std::to_string(b.width) + "x" + std::to_string(b.height));
    TestScene s({.width = b.width, .height = b.height});
    s.loadJson(framedScene(R"({"kind": "DeviceCameraScript", "BackGround": "Background",
      "BackgroundSizeAspekt1_7": 0.3, "BackgroundSizeAspekt2_0": 0.4,
      "CameraYOffset1_7": 7, "CameraYOffset2_0": 9})"));
    // Starts away from 60, so the check below proves that the script sets the rate.
    s.engine().app().targetFrameRate = 30;
    s.frame();
    auto& cam = s.component<Camera>("Main Camera");
    EXPECT_FLOAT_EQ(cam.orthographicSize, b.size);
    EXPECT_FLOAT_EQ(s.object("Background").localScale().z, b.bgScale);
    EXPECT_FLOAT_EQ(cam.gameObject().position().y, b.cameraY);
    EXPECT_FLOAT_EQ(cam.gameObject().position().x, 10.0f);
    EXPECT_EQ(s.engine().app().targetFrameRate, 60);
    // A shift added in every frame would show here: three more of 7 would lift 27 to 48.
    s.frames(3);
    EXPECT_FLOAT_EQ(cam.gameObject().position().y, b.cameraY) << "the shift is applied once";
  }
}

// With no offsets and no background named, the orthographic size must still follow the screen
// shape.
TEST(DeviceCameraScript, DefaultsLeaveTheCameraHeightAndFitWithoutBackground) {
  for (int width : {1280, 2160}) {
    TestScene s({.width = width, .height = width == 1280 ? 720 : 1080});
    s.loadJson(framedScene(R"({"kind": "DeviceCameraScript"})"));
    s.frame();
    EXPECT_FLOAT_EQ(s.object("Main Camera").position().y, 20.0f);
    EXPECT_FLOAT_EQ(s.object("Background").localScale().x, 2.0f);
    EXPECT_FLOAT_EQ(s.component<Camera>("Main Camera").orthographicSize, width == 1280 ? 300 : 270);
  }
}

TEST(GUIMenuSize, ScalesReferenceMeasuresToTheScreen) {
  struct Case {
    int width, height;
    float factor, w, h, gap;
  } cases[] = {{1024, 768, 1, 300, 70, 20},
               {2048, 1536, 0.5f, 600, 140, 40},
               {1280, 720, 768.0f / 720, 375, 65.625f, 18.75f}};
  for (auto& c : cases) {
    TestScene s({.width = c.width, .height = c.height});
    s.loadJson(R"({"objects": [{"name": "GUI", "components": [{"kind": "GUIMenuSize"}]}]})");
    auto& m = s.component<GUIMenuSize>("GUI");
    EXPECT_FLOAT_EQ(m.GetResizeFaktor(), c.factor);
    EXPECT_FLOAT_EQ(m.GetButtonSize().x, c.w);
    EXPECT_FLOAT_EQ(m.GetButtonSize().y, c.h);
    EXPECT_FLOAT_EQ(m.GetButtonDist(), c.gap);
  }
}

TEST(FpsDisplay, RefreshesAboutEveryHalfSecondWithTheMeanRate) {
  TestScene s({.dt = 1.0 / 50.0});
  s.loadJson(R"({"objects": [{"name": "Fps", "components": [
    {"kind": "PlainText"}, {"kind": "FpsDisplay"}]}]})");
  auto& text = s.component<PlainText>("Fps");
  std::vector<int> changes;
  std::string last;
  for (int i = 0; i < 100; ++i) {
    s.frame();
    // At a steady rate each refresh writes the same text, so the first entry is the one that tells
    // when the display began.
    if (text.text != last) changes.push_back(i);
    last = text.text;
  }
  EXPECT_EQ(last, "FrameRate = 50.00");
  ASSERT_GE(changes.size(), 1u);
  // 2 s of frames: a refresh every 25 frames, give or take one for rounding.
  EXPECT_NEAR(changes.front(), 24, 1);
  s.engine().app().timeScale = 0.5f;
  // One frame more than the 25 of a refresh, which leaves room for rounding; the shown rate halves
  // with the time scale.
  s.frames(26);
  EXPECT_EQ(text.text, "FrameRate = 25.00");
}

TEST(FpsDisplay, WithoutATextItSaysSoAndSwitchesOff) {
  TestScene s;
  s.loadJson(R"({"objects": [{"name": "Fps", "components": [{"kind": "FpsDisplay"}]}]})");
  s.frame();
  EXPECT_FALSE(s.component<FpsDisplay>("Fps").enabled());
  EXPECT_EQ(s.traced("log", "info FpsDisplay needs a text component on Fps"), 1);
}

}  // namespace
}  // namespace pb::test
