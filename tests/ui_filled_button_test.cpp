// The hold-to-fill button: holds, releases, slow and quick taps, a palm.
#include "parent_area/ui_filled_button.h"

#include <gtest/gtest.h>

#include "platform/ui/ui_sprite.h"
#include "scene_fixture.h"

namespace pb::test {
namespace {

// Stands in the scene as the receiver of the button's callback, so a finished charge can be
// counted from outside the button.
class ChargeCounter : public Component {
 public:
  int done = 0;
  void Done() { ++done; }
};
// Makes the class available to the scene under its own name and its method under "Done", the text
// that onChargingDone uses.
PB_COMPONENT(ChargeCounter) { c.op("Done", &ChargeCounter::Done); }

// 1024x768: one UI unit per pixel; the button is 200x100 at the centre.
const char* kScene = R"({"objects": [
  {"name": "Gestures", "components": [{"kind": "GestureRecognizer"}]},
  {"name": "GUI Camera", "tag": "GUICam", "position": [0, -100000, -10],
   "components": [{"kind": "Camera", "orthographicSize": 384}]},
  {"name": "Target", "components": [{"kind": "ChargeCounter"}]},
  {"name": "Dialog", "position": [0, -100000, 0], "components": [{"kind": "SoundSource"}], "children": [
    {"name": "Bar", "position": [0, 0, 1], "components": [{"kind": "UISprite", "size": [200, 100], "fillAmount": 0}]},
    {"name": "Rate", "components": [
      {"kind": "BoxCollider", "size": [200, 100, 10]},
      {"kind": "SoundSource"},
      {"kind": "UIFilledButton", "mySprite": "Dialog/Bar", "Click1": "sounds/click.ogg",
       "Click2": "sounds/chime.ogg", "onChargingDone": [{"target": "Target", "operation": "Done"}]}]}]}]})";

class FilledButton : public ::testing::Test {
 protected:
  // One frame runs before any touch, so the components have started. The two pointers reach into
  // objects owned by the scene and hold as long as no test destroys those objects.
  void SetUp() override {
    s.loadJson(kScene);
    s.frame();
    button = &s.component<UIFilledButton>("Dialog/Rate");
    done = &s.component<ChargeCounter>("Target").done;
  }
  // Clicks are played by the button's own source, while the confirmation comes from the parent
  // Dialog, so each is searched under a different object.
  int clicks(const char* clip) { return s.traced("sound", std::string("Dialog/Rate ") + clip); }
  int confirmations() { return s.traced("sound", "Dialog sounds/chime.ogg"); }

  // The button covers x 412 to 612 and y 334 to 434, so the first point is its centre and the
  // second lies well outside.
  const glm::vec2 on{512, 384}, off{900, 100};
  TestScene s{{.width = 1024, .height = 768}};
  UIFilledButton* button = nullptr;
  int* done = nullptr;
};

TEST_F(FilledButton, AHoldCompletesInAboutHalfASecondOfChargingAndRunsTheCallbacksOnce) {
  s.down(on);
  s.seconds(0.4);  // the recognizer's charge start
  EXPECT_EQ(clicks("sounds/click.ogg"), 0);
  s.frame();
  EXPECT_EQ(clicks("sounds/click.ogg"), 1) << "the first charging frame on an empty bar";
  EXPECT_GT(button->fill(), 0.0f);
  s.seconds(0.45);
  EXPECT_EQ(*done, 0);
  // The fill should complete within the next six frames. Stopping at the first completion lets the
  // checks below see the bar just emptied, before the held finger starts it again.
  ASSERT_TRUE(s.runUntil([&] { return *done > 0; }, 6));
  EXPECT_EQ(*done, 1);
  EXPECT_EQ(confirmations(), 1);
  EXPECT_EQ(button->fill(), 0.0f) << "emptied";
  s.frame();
  EXPECT_EQ(clicks("sounds/click.ogg"), 2) << "held on: the fill starts over";
  s.up();
  s.seconds(1.0);
  EXPECT_EQ(*done, 1);
  EXPECT_EQ(button->fill(), 0.0f);
}

TEST_F(FilledButton, AReleasePartWayDrainsExactlyToEmpty) {
  // Held past the longest tap, so the release is no tap as well.
  s.hold(on, 0.85);
  // Charging starts after 0.4 s, so about 0.45 s of the hold fills the bar, close to nine tenths
  // of the half second it needs.
  float reached = button->fill();
  EXPECT_GT(reached, 0.8f);
  s.seconds(0.1);
  EXPECT_LT(button->fill(), reached);
  EXPECT_GT(button->fill(), 0.0f);
  // At 60 frames a second this is 90 steps, or 0.9, on top of what the first 0.1 s drained. Steps
  // of 0.01 do not add up exactly in floating point, so comparing with zero checks that the bar
  // stops precisely at empty.
  s.seconds(1.5);  // one step of 0.01 per frame
  EXPECT_EQ(button->fill(), 0.0f);
  EXPECT_EQ(*done, 0);
}

TEST_F(FilledButton, AReleaseOffTheButtonKeepsTheBar) {
  s.down(on);
  // About 0.2 s of charging, enough to bring the bar past 0.3 but far from full.
  s.seconds(0.6);
  s.move(off);
  s.frame();
  float kept = button->fill();
  s.up();
  s.seconds(1.0);
  EXPECT_GT(kept, 0.3f);
  EXPECT_FLOAT_EQ(button->fill(), kept);
}

TEST_F(FilledButton, SlowTapsNeverCompleteQuickTapsDo) {
  for (int i = 0; i < 6; ++i) {
    s.tap(on);
    EXPECT_LE(button->fill(), 0.3f);
    // A tap adds at most 0.3, which takes some 30 frames to drain, so a second is ample. Each tap
    // then starts from an empty bar, which is why six clicks are counted afterwards.
    s.seconds(1.0);
    EXPECT_EQ(button->fill(), 0.0f) << "each burst drains back";
  }
  EXPECT_EQ(*done, 0);
  EXPECT_EQ(clicks("sounds/click.ogg"), 6);
  // Quick taps: each burst cancels the running drain and the bar builds up.
  for (int i = 0; i < 20 && *done == 0; ++i) {
    s.tap(on);
    // Six frames drain at most 0.06, less than a tap adds, so the bar gains with each round. The
    // loop ends at the first completion, which keeps further taps from adding a second one.
    s.frames(6);
  }
  EXPECT_EQ(*done, 1);
  EXPECT_EQ(confirmations(), 1);
}

TEST_F(FilledButton, APalmOnTheButtonFillsNothing) {
  s.down(on, 0);
  // The second finger lands at (572, 404), still on the button. One finger held this long would
  // have completed the charge.
  s.down(on + glm::vec2(60, 20), 1);
  s.seconds(1.5);
  EXPECT_EQ(button->fill(), 0.0f);
  s.up(0);
  s.up(1);
  // Also waits after the release, so a tap recognised late from either finger would show in the
  // fill.
  s.seconds(0.5);
  EXPECT_EQ(button->fill(), 0.0f);
  EXPECT_EQ(*done, 0);
}

}  // namespace
}  // namespace pb::test
