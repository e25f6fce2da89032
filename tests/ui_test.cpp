/*
 * Checks the interface layer from its text to its pixels. The mark-up tests call the parser
 * directly and compare runs of text and colour. The button and anchor tests share one scene, in
 * which an anchored button calls a counter on other objects, and they drive it with touches or
 * read its place on screens of different shapes. The fill test draws a bar into an offscreen
 * target and reads single pixels back. The scene tests run a frame after loading, before they
 * touch, measure or draw.
 */
#include <gtest/gtest.h>

#include "platform/input/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl/offscreen_target.h"
#include "platform/render/sdl/sdl_renderer.h"
#include "platform/ui/markup.h"
#include "platform/ui/ui_anchor.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_sprite.h"
#include "scene_fixture.h"

namespace pb::test {
namespace {

const glm::vec4 kWhite{1.0f};
// The colour written as 00FF12 in the mark-up; hexadecimal 12 is 18.
const glm::vec4 kGreen{0.0f, 1.0f, 18.0f / 255.0f, 1.0f};
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// Colours nest like a stack: a code pushes one and [-] returns to the one before. In the third
// case b is green, c falls back to red and d to the white at the bottom. A [-] with nothing pushed
// changes nothing, and brackets that form no code stay as text.
TEST(Markup, SplitsTextIntoColouredRuns) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, glm::vec4>> runs;
  } cases[] = {
      {"plain", {{"plain", kWhite}}},
      {"[00FF12]one[-] two", {{"one", kGreen}, {" two", kWhite}}},
      {"[ff0000]a[00ff12]b[-]c[-]d", {{"a", kRed}, {"b", kGreen}, {"c", kRed}, {"d", kWhite}}},
      {"[-]x", {{"x", kWhite}}},                           // nothing to return to
      {"[zzzzzz] [12] [", {{"[zzzzzz] [12] [", kWhite}}},  // not mark-up: stays text
      {"[c][ffffff]ONE[-][/c], [c][00FF12]TWO[-][/c]",
       {{"ONE", kWhite}, {", ", kWhite}, {"TWO", kGreen}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto runs = parseMarkup(c.text);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // count.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].first);
      EXPECT_EQ(runs[i].color, c.runs[i].second);
    }
  }
}

TEST(Markup, EnclosedTextIgnoresTheLabelTint) {
  // The tint multiplies ordinary runs: red becomes (0.5, 0, 0) and the white space between the
  // words becomes the tint itself. The run inside [c] and [/c] keeps its full red.
  glm::vec4 tint{0.5f, 0.5f, 0.5f, 1.0f};
  auto runs = parseMarkup("[ff0000]tinted[-] [c][ff0000]kept[-][/c]");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runColor(runs[0], tint), glm::vec4(0.5f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(runColor(runs[1], tint), tint);
  EXPECT_EQ(runColor(runs[2], tint), kRed);
  EXPECT_EQ(stripMarkup("[c][00FF12]FOUR[-][/c]"), "FOUR");
}

// A UI camera far below the world, a button that calls an operation on
// another object, and a world box at the same screen place that must not
// take the click.
class Counter : public Component {
 public:
  int hits = 0;
  void Hit() { ++hits; }
};
// The scene reaches the method through the text "Hit" given here, not through the C++ name, so the
// two must be kept in step with the JSON.
PB_COMPONENT(Counter) { c.op("Hit", &Counter::Hit); }

// The UI camera's size of 384 is half its visible height, so 768 units fill the screen from top to
// bottom. Two callbacks on one button let a test remove one target and see whether the other still
// runs.
const char* kButtonScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"kind": "Camera", "orthographicSize": 300}]},
  {"name": "WorldBox", "components": [{"kind": "BoxCollider", "size": [600, 600, 10]}]},
  {"name": "GUI Camera", "tag": "GUICam", "position": [0, -100000, -10],
   "components": [{"kind": "Camera", "orthographicSize": 384, "depth": 10}]},
  {"name": "Target", "components": [{"kind": "Counter"}]},
  {"name": "Spare", "components": [{"kind": "Counter"}]},
  {"name": "GUI", "position": [0, -100000, 0], "children": [
    {"name": "Ok", "components": [
      {"kind": "UIAnchor", "side": [1, -1], "offset": [-100, 100]},
      {"kind": "UISprite", "size": [120, 80]},
      {"kind": "BoxCollider", "size": [120, 80, 10]},
      {"kind": "UIButton", "onClick": [{"target": "Target", "operation": "Hit"},
                                       {"target": "Spare", "operation": "Hit"}]}]}]}]})";

TEST(UIButton, AFingerLiftedOnTheButtonRunsItsCallbacks) {
  // 1024x768: the UI camera shows 1024 x 768 units; the button sits 100 units
  // in from the bottom right corner, at pixel (924, 668).
  TestScene s({.width = 1024, .height = 768});
  s.loadJson(kButtonScene);
  s.frame();
  auto& counter = s.component<Counter>("Target");
  s.down({924, 668});
  s.frame();
  EXPECT_TRUE(s.component<UIButton>("GUI/Ok").pressed());
  // Destroyed between press and lift, so the button finds the second target missing at the moment
  // of the click. The first callback must still run, and the missing one is reported once in the
  // log.
  s.engine().destroy(s.object("Spare"));  // a target gone since loading is skipped
  s.up();
  s.frame();
  EXPECT_EQ(counter.hits, 1);
  EXPECT_EQ(s.traced("log", "error button GUI/Ok: nothing answers Hit"), 1);

  // Pressed on the button but lifted elsewhere: no click.
  s.down({924, 668});
  s.frame();
  // The button covers x 864 to 984 and y 628 to 708, so this point is clearly off it when the
  // finger lifts.
  s.move({500, 300});
  s.frame();
  s.up();
  s.frame();
  // Down away from it: the world box under the finger is no button.
  s.down({512, 384});
  s.frame();
  s.up();
  s.frame();
  // Still the single hit from the first click: neither of the two later touches may add one.
  EXPECT_EQ(counter.hits, 1);
}

TEST(UIAnchor, KeepsCornerWidgetsOnScreenFrom4To3To2To1) {
  for (auto [w, h] : {std::pair{1024, 768}, {1280, 720}, {2160, 1080}}) {
    TestScene s({.width = w, .height = h});
    s.loadJson(kButtonScene);
    s.frame();
    auto& gui = s.component<Camera>("GUI Camera");
    glm::vec2 p = gui.worldToScreenPoint(s.object("GUI/Ok").position());
    // Pixels per UI unit, since the camera's height is fixed at 768 units. At 1280x720 it is
    // 0.9375, which puts the button 93.75 pixels in from the right and bottom edges, at (1186.25,
    // 626.25).
    float unit = h / 768.0f;
    EXPECT_NEAR(p.x, w - 100 * unit, 0.5f);
    EXPECT_NEAR(p.y, h - 100 * unit, 0.5f);
  }
}

TEST(UISprite, FillAmountIsClampedAndShowsFromTheLeft) {
  TestScene s({.width = 1024, .height = 768});
  s.loadJson(R"({"objects": [
    {"name": "GUI Camera", "tag": "GUICam", "components": [{"kind": "Camera", "orthographicSize": 384}]},
    {"name": "Bar", "components": [{"kind": "UISprite", "size": [400, 100], "color": [1, 0, 0, 1],
                                    "fillAmount": 0.25}]}]})");
  s.frame();
  auto& bar = s.component<UISprite>("Bar");
  // The renderer draws into this target, so the target is declared first and outlives it.
  OffscreenTarget target(1024, 768);
  SdlRenderer r(s.engine(), target.renderer());
  r.draw();
  // The bar spans x 312..712; a quarter fills 312..412.
  EXPECT_EQ(target.pixel(360, 384).r, 255);
  // The bar is pure red, so any green at this point, inside the full bar but past its filled
  // quarter, must come from the background.
  EXPECT_NE(target.pixel(460, 384).g, 0) << "past the filled part the background shows";
  // There are two guards. The setter clamps what it stores, turning 7 into 1, while a direct write
  // to the field skips it and keeps -3, so shownFill clamps again when the value is read.
  bar.setFillAmount(7.0f);
  EXPECT_FLOAT_EQ(bar.fillAmount, 1.0f);
  bar.fillAmount = -3.0f;
  EXPECT_FLOAT_EQ(bar.shownFill(), 0.0f);
}

}  // namespace
}  // namespace pb::test
