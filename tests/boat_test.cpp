// The boat that crosses from right to left for ever, faster for every tap
// until it wraps around.
#include <gtest/gtest.h>

#include "platform/anim/bone_animator.h"
#include "scene_fixture.h"
#include "scene_objects/boat_crossing.h"

namespace pb::test {
namespace {

constexpr double kDt = 1.0 / 60.0;

struct BoatScene {
  BoatScene() {
    s.loadFixture("boat.json");
    s.frame();
  }
  float x(const char* path = "Boat") { return s.object(path).position().x; }
  // Looks the speed up under the boat's own ClipName, so one helper serves Boat, which plays
  // "default", and LateBoat, which plays "row".
  float clipSpeed(const char* path = "Boat") {
    return s.component<BoneAnimator>(path).speed(s.component<BoatCrossing>(path).ClipName);
  }
  TestScene s{{.dt = kDt}};
};

TEST(Boat, StartsItsClipAndWrapsInTheFirstFrameWhenLeftOfTheEnd) {
  BoatScene b;
  EXPECT_TRUE(b.s.component<BoneAnimator>("Boat").isPlaying("default"));
  EXPECT_EQ(b.s.traced("anim", "Boat default"), 1);
  EXPECT_TRUE(b.s.component<BoneAnimator>("LateBoat").isPlaying("row")) << "not its idle clip";
  EXPECT_EQ(b.s.object("LateBoat").position(), glm::vec3(500, 150, 7));
  // The expected values fit a clip speed of 1 + 0.0125 * ExtraSpeed. A wrap applies it even with
  // the extra at 1, hence 1.0125, while a boat neither tapped nor wrapped still shows a plain 1.0.
  EXPECT_FLOAT_EQ(b.clipSpeed("LateBoat"), 1.0125f);
}

struct SpeedCase {
  int taps;
  float extra, travel, clip;
};

TEST(Boat, EachTapAddsFifteenUntilTheWrapAround) {
  // Travel is ExtraSpeed + 5 units per second. One tap makes the extra 1 + 15 = 16, so the travel
  // is 21 and the clip speed 1 + 16 * 0.0125 = 1.2.
  const SpeedCase table[] = {{0, 1, 6, 1.0f}, {1, 16, 21, 1.2f}, {2, 31, 36, 1.3875f}};
  for (const SpeedCase& c : table) {
    BoatScene b;
    for (int i = 0; i < c.taps; ++i) b.s.tapObject("Boat");
    auto& boot = b.s.component<BoatCrossing>("Boat");
    EXPECT_FLOAT_EQ(boot.ExtraSpeed, c.extra) << c.taps << " taps";
    EXPECT_FLOAT_EQ(b.clipSpeed(), c.clip) << c.taps << " taps";
    const float before = b.x();
    b.s.frame();
    EXPECT_NEAR(before - b.x(), c.travel * kDt, 1e-4) << c.taps << " taps";
    EXPECT_EQ(b.s.object("Boat").position().y, -100.0f);

    // The limit is 12000 frames, or 200 s. With no taps the boat makes 6 units a second, so it can
    // cover 1200 units, more than the 1000 between the markers.
    ASSERT_TRUE(b.s.runUntil([&] { return b.x() > 400; }, 60 * 200));
    EXPECT_FLOAT_EQ(b.x(), 500.0f) << "it reappears at the start marker";
    EXPECT_EQ(b.s.object("Boat").position(), glm::vec3(500, -100, 5));
    EXPECT_FLOAT_EQ(boot.ExtraSpeed, 1.0f);
    EXPECT_FLOAT_EQ(b.clipSpeed(), 1.0125f);
  }
}

TEST(Boat, ATapWhileItsSoundPlaysDoesNotRestartIt) {
  BoatScene b;
  b.s.tapObject("Boat");
  b.s.tapObject("Boat");
  EXPECT_EQ(b.s.traced("sound", "Boat sounds/splash.ogg"), 1);
  EXPECT_FLOAT_EQ(b.s.component<BoatCrossing>("Boat").ExtraSpeed, 31.0f);
  b.s.seconds(1.0);  // the splash is over
  b.s.tapObject("Boat");
  EXPECT_EQ(b.s.traced("sound", "Boat sounds/splash.ogg"), 2);
}

TEST(Boat, AFrameThatOvershootsTheEndStillWraps) {
  // From 10 units right of the end marker, steps of 95 and of 300 units.
  for (float step : {95.0f, 300.0f}) {
    BoatScene b;
    auto& boot = b.s.component<BoatCrossing>("Boat");
    b.s.object("Boat").setPosition({-490, -100, 5});
    // Travel per frame is (MoveSpeed + ExtraSpeed) * kDt, solved here for MoveSpeed: a step of 95
    // needs 95 * 60 - 1 = 5699. It carries the boat from -490 to -585, well past the end marker at
    // -500.
    boot.MoveSpeed = step / float(kDt) - boot.ExtraSpeed;
    b.s.frame();
    EXPECT_FLOAT_EQ(b.x(), 500.0f) << "step " << step;
  }
}

}  // namespace
}  // namespace pb::test
