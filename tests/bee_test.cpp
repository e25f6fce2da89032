// The bee: flights to a flower, direct or by an air point, its facing, its
// landing point, and the touches and trigger contacts that send it off.
#include <gtest/gtest.h>

#include "platform/anim/sprite_animator.h"
#include "platform/core/transform_math.h"
#include "scene_fixture.h"
#include "scene_objects/flower_bee.h"

namespace pb::test {
namespace {

const glm::quat kHalfTurn(0, 0, 1, 0);  // w, x, y, z: the raw quaternion (0, 1, 0, 0)
const glm::quat kNoTurn(1, 0, 0, 0);

struct BeeScene {
  explicit BeeScene(std::uint32_t seed = 5489u) : s({.seed = seed}) {
    s.loadFixture("bee.json");
    s.frame();
  }
  FlowerBee& bee(const char* path = "Bee") { return s.component<FlowerBee>(path); }
  glm::vec3 at(const char* path = "Bee") { return s.object(path).position(); }
  // One run of the reaction at the bee's screen point, as a touch would.
  void touch(const char* path = "Bee") { bee(path).TapSelect(s.screenPointOf(path)); }
  // Frames until the bee rests; the positions it passed, first frame first.
  std::vector<glm::vec3> flight(const char* path = "Bee") {
    std::vector<glm::vec3> path_;
    for (int i = 0; i < 2000 && bee(path).flying(); ++i) {
      s.frame();
      path_.push_back(at(path));
    }
    return path_;
  }
  TestScene s;
};

// The first seed from 1 up whose touch picks a direct flight (or one by the air point).
std::uint32_t seedFor(bool byAir) {
  for (std::uint32_t seed = 1;; ++seed) {
    BeeScene b(seed);
    b.touch();
    if (nearlyEqual(b.bee().airPosition(), glm::vec3(0)) != byAir) return seed;
  }
}

TEST(Bee, ADirectFlightGoesStraightToTheLandingPointAboveTheFlower) {
  BeeScene b(seedFor(false));
  b.touch();
  const glm::vec3 target = b.bee().targetPosition();
  // A flower's place, XposChange 10 to the side, YposChange 120 above, 2 nearer in z.
  EXPECT_TRUE(target == glm::vec3(310, -80, -2) || target == glm::vec3(-290, -30, -2));
  auto path = b.flight();
  const glm::vec3 dir = glm::normalize(target);
  for (auto& p : path) EXPECT_NEAR(glm::length(glm::cross(p, dir)), 0.0f, 1e-2f);
  EXPECT_LE(glm::distance(path.back(), target), 5.0f) << "the flight ends within 5 units";
  b.s.frames(5);
  EXPECT_EQ(b.at(), target) << "and it creeps the last units on";
  EXPECT_TRUE(b.s.component<SpriteAnimator>("Bee").isPlaying()) << "resting clip";
}

TEST(Bee, ATwoLegFlightTurnsForTheFlowerWithinTwentyUnitsOfTheAirPoint) {
  BeeScene b(seedFor(true));
  b.touch();
  const glm::vec3 air = b.bee().airPosition();
  EXPECT_EQ(air, glm::vec3(0, 200, -1));
  float nearest = 1e9f;
  glm::vec3 turnedAt{0};
  while (!nearlyEqual(b.bee().airPosition(), glm::vec3(0))) {
    b.s.frame();
    nearest = std::min(nearest, glm::distance(b.at(), air));
    turnedAt = b.at();
  }
  EXPECT_LE(nearest, 20.0f);
  EXPECT_GT(nearest, 18.0f) << "it never reaches the air point";
  b.s.frame();
  const glm::vec3 toFlower = glm::normalize(b.bee().targetPosition() - turnedAt);
  EXPECT_NEAR(glm::dot(glm::normalize(b.at() - turnedAt), toFlower), 1.0f, 1e-4f);
  b.flight();
  b.s.frames(5);
  EXPECT_EQ(b.at(), b.bee().targetPosition());
}

TEST(Bee, AnAirPointAtZeroCountsAsNone) {
  // Bee2's only air point lies at (0, 0, 1): one lower in z is the zero vector.
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    BeeScene b(seed);
    b.touch("Bee2");
    EXPECT_TRUE(b.bee("Bee2").flying());
    EXPECT_TRUE(nearlyEqual(b.bee("Bee2").airPosition(), glm::vec3(0)));
    b.flight("Bee2");
    b.s.frames(5);
    EXPECT_EQ(b.at("Bee2"), glm::vec3(-450, -130, -2));
    // Without a resting clip the landed bee keeps the last frame of its flight.
    auto& anim = b.s.component<SpriteAnimator>("Bee2");
    b.s.seconds(0.5);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(anim.currentClip()->name, "fly");
    EXPECT_EQ(anim.currentFrame(), 1);
  }
}

struct FacingCase {
  float dx;  // the bee's x less the landing point's x
  glm::quat before, after;
};

TEST(Bee, FacingOnTheFlowerLegHasADeadBandOfOneUnit) {
  const FacingCase cases[] = {{-0.5f, kNoTurn, kHalfTurn},  {0.0f, kHalfTurn, kHalfTurn},
                              {0.5f, kHalfTurn, kHalfTurn}, {0.5f, kNoTurn, kNoTurn},
                              {1.0f, kHalfTurn, kHalfTurn}, {1.5f, kHalfTurn, kNoTurn},
                              {40.0f, kHalfTurn, kNoTurn}};
  BeeScene b;
  b.touch();
  b.flight();
  b.s.frames(5);
  const glm::vec3 target = b.at();
  for (const FacingCase& c : cases) {
    GameObject& o = b.s.object("Bee");
    o.setPosition(target + glm::vec3(c.dx, 30, 0));  // above its landing point
    o.setLocalRotation(c.before);
    b.s.frame();
    EXPECT_EQ(o.localRotation(), c.after) << "dx " << c.dx;
  }
}

TEST(Bee, OneTapRunsTheReactionSeveralTimesAndADragKeepsDrawing) {
  BeeScene b;
  const glm::vec2 p = b.s.screenPointOf("Bee");
  b.s.tap(p);  // down (polled), two still frames, up (the tap event)
  EXPECT_EQ(b.bee().targetsChosen(), 2);
  // The resting clip that started with the scene may finish first; then the
  // flying clip starts with its buzz.
  EXPECT_EQ(b.s.traced("sound"), 0);
  b.s.seconds(1.0);
  EXPECT_EQ(b.s.traced("anim", "Bee fly"), 1);
  EXPECT_EQ(b.s.traced("sound", "Bee sounds/buzz.ogg"), 1);

  BeeScene d;
  const glm::vec2 q = d.s.screenPointOf("Bee");
  d.s.drag(q - glm::vec2(4, 0), q + glm::vec2(4, 0), 4);  // five frames on the bee, then a lift
  EXPECT_GE(d.bee().targetsChosen(), 5);
}

TEST(Bee, ATriggerContactSendsARestingBeeOffButNotAFlyingOne) {
  BeeScene b;
  GameObject& ball = b.s.object("Ball");
  ball.setPosition({0, 0, 0});  // into the resting bee
  b.s.frame();
  EXPECT_EQ(b.bee().targetsChosen(), 1);
  EXPECT_TRUE(b.bee().flying());
  ball.setPosition({0, -280, 0});
  b.s.frame();
  ball.setPosition(b.at());  // into the flying bee
  b.s.frame();
  EXPECT_EQ(b.bee().targetsChosen(), 1);
}

}  // namespace
}  // namespace pb::test
