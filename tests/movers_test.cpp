// Doors that slide between their start and a marker, and a gable figure that
// spins while its sound plays.
#include <gtest/gtest.h>

#include "platform/audio/sound_source.h"
#include "scene_fixture.h"
#include "scene_objects/open_door.h"

namespace pb::test {
namespace {

constexpr double kDt = 0.02;

class Doors : public ::testing::Test {
 protected:
  Doors() {
    s.loadFixture("doors.json");
    s.frame();
  }
  glm::vec3 door() { return s.object("Door").position(); }
  TestScene s{{.dt = kDt}};
};

TEST_F(Doors, OpensAtThirtyUnitsASecondLandsOnTheMarkerAndCloses) {
  s.tapObject("Door");  // accepted when the finger lifts, in the tap's last frame
  EXPECT_TRUE(s.component<OpenDoor>("Door").isOpen());
  const float x0 = door().x;
  EXPECT_NEAR(x0, 30 * kDt, 1e-4) << "it moved in the frame of the tap";
  s.seconds(1.0);
  EXPECT_NEAR(door().x - x0, 30.0f, 1e-3);
  s.seconds(2.0);
  EXPECT_EQ(door(), glm::vec3(60, 0, 0)) << "exactly on the marker";

  s.tapObject("Door");
  s.seconds(2.5);
  EXPECT_EQ(door(), glm::vec3(0, 0, 0)) << "exactly where it started";
  EXPECT_EQ(s.traced("sound", "Door sounds/click.ogg"), 2);
}

TEST_F(Doors, ASecondTapReversesMidwayAndRestartsTheSound) {
  s.tapObject("Door");
  s.seconds(0.5);
  ASSERT_GT(door().x, 10.0f);
  s.tapObject("Door");
  EXPECT_FALSE(s.component<OpenDoor>("Door").isOpen());
  const float back = door().x;
  s.frame();
  EXPECT_NEAR(door().x, back - 30 * kDt, 1e-4) << "on its way back";
  s.seconds(1.0);
  EXPECT_EQ(door(), glm::vec3(0, 0, 0));
  EXPECT_EQ(s.traced("sound", "Door sounds/click.ogg"), 2);
}

TEST_F(Doors, FollowsAMarkerThatMoves) {
  s.tapObject("Door");
  s.seconds(3.0);
  s.object("DoorOpen").setPosition({60, 45, 0});
  s.seconds(1.0);
  EXPECT_NEAR(door().y, 30.0f, 1.0f);
  s.seconds(1.0);
  EXPECT_EQ(door(), glm::vec3(60, 45, 0));
}

TEST_F(Doors, ATapBlockedByANearerColliderDoesNothing) {
  s.tapObject("Shutter");  // its centre lies behind the curtain
  s.seconds(1.0);
  EXPECT_FALSE(s.component<OpenDoor>("Shutter").isOpen());
  EXPECT_EQ(s.object("Shutter").position(), glm::vec3(-200, 0, 0));
  EXPECT_EQ(s.traced("sound"), 0);
}

// The vane's turn about its own vertical axis, in radians (0 to 2 pi).
float vaneAngle(TestScene& s) {
  const glm::quat q = s.object("Vane").localRotation();
  const float a = std::fmod(2.0f * std::atan2(q.y, q.w), glm::two_pi<float>());
  return a < 0 ? a + glm::two_pi<float>() : a;
}

TEST_F(Doors, TheGableFigureSpinsOnlyWhileItsSoundPlaysAndKeepsItsLastAngle) {
  auto& sound = s.component<SoundSource>("Vane");
  const double length = sound.clipLength();
  ASSERT_GT(length, 0.5);
  s.seconds(0.5);
  EXPECT_EQ(s.object("Vane").localRotation(), glm::quat(1, 0, 0, 0)) << "still before a tap";

  s.tapObject("Vane");
  const double firstTap = s.engine().clock().time;
  s.seconds(length / 2);
  s.tapObject("Vane");  // the sound starts again, and so the spin lasts longer
  const double secondTap = s.engine().clock().time;
  EXPECT_EQ(s.traced("sound", "Vane sounds/rooster.ogg"), 2);

  double lastTurn = 0;
  glm::quat before = s.object("Vane").localRotation();
  for (int i = 0; i < int((length + 1.0) / kDt); ++i) {
    s.frame();
    const glm::quat now = s.object("Vane").localRotation();
    if (now != before) lastTurn = s.engine().clock().time;
    before = now;
  }
  EXPECT_NEAR(lastTurn, secondTap + length, 2 * kDt);
  EXPECT_GT(lastTurn - firstTap, length + length / 3);
  EXPECT_EQ(s.object("Vane").position(), glm::vec3(200, 100, 0)) << "it never travels";
  EXPECT_NE(s.object("Vane").localRotation(), glm::quat(1, 0, 0, 0));
  // 4 rad/s for the whole time it sounded (the angle is taken modulo a turn).
  const double spun = std::fmod(4.0 * (secondTap + length - firstTap), glm::two_pi<double>());
  EXPECT_NEAR(vaneAngle(s), spun, 4 * 2 * kDt) << "within two frames of turning";
}

}  // namespace
}  // namespace pb::test
