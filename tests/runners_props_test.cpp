// Figures running routes while their animation plays, props that bounce with
// dwindling pushes, and objects that remove themselves after a while.
#include <gtest/gtest.h>

#include "platform/anim/sprite_animator.h"
#include "platform/audio/sound_source.h"
#include "platform/physics/rigidbody.h"
#include "scene_fixture.h"
#include "scene_objects/bouncing_prop.h"
#include "scene_objects/start_run.h"

namespace pb::test {
namespace {

// Steps a small fixture scene at a fixed 0.02 s per frame and checks runners, bouncing props and
// timed removals from outside, through positions, waypoint indexes, push budgets and trace lines.
// Every test builds its own Scene, whose constructor has already run one frame, so components have
// started and every frame count below begins after that step. Changes are sampled between frames,
// which means that two events inside one frame show up as a single difference.
constexpr double kDt = 0.02;

struct Scene {
  Scene() {
    s.loadFixture("runners_props.json");
    s.frame();
  }
  TestScene s{{.dt = kDt}};
};

TEST(Runner, EachFigureDrawsItsOwnSpeedAndStepsItEveryFrame) {
  Scene sc;
  auto& fox = sc.s.component<StartRun>("Fox");
  auto& hare = sc.s.component<StartRun>("Hare");
  // The speeds come from the fixture's fixed default seed, so the draws repeat from run to run and
  // the inequality below cannot fail by chance.
  for (auto* r : {&fox, &hare}) {
    EXPECT_GE(r->runSpeed(), 1.5f);
    EXPECT_LE(r->runSpeed(), 4.5f);
  }
  EXPECT_NE(fox.runSpeed(), hare.runSpeed());
  // The first frame already moved them one step toward the gate (200, 0).
  EXPECT_NEAR(sc.s.object("Fox").position().x, fox.runSpeed(), 1e-4);
  // With the constructor's frame this is the second step, hence twice the speed: the speed is a
  // distance per frame here, not per second.
  sc.s.frame();
  EXPECT_NEAR(sc.s.object("Hare").position().x, 2 * hare.runSpeed(), 1e-4);
  EXPECT_EQ(sc.s.object("Sleeper").position(), glm::vec3(0)) << "its animation never started";
}

TEST(Runner, EveryWaypointCostsOneStillFrameAndTheEndRemovesOrLoops) {
  Scene sc;
  GameObject& hare = sc.s.object("Hare");
  auto& run = sc.s.component<StartRun>("Hare");
  int still = 0, reached = 0;
  glm::vec3 before = hare.position();
  int index = run.waypointIndex();
  bool looped = false;
  for (int i = 0; i < 2000 && !looped; ++i) {
    sc.s.frame();
    const bool moved = hare.position() != before;
    if (!moved) ++still;
    if (run.waypointIndex() > index) ++reached;
    // A frame either moves the figure or changes its waypoint index, never both.
    EXPECT_EQ(moved, run.waypointIndex() == index) << "frame " << i;
    // The index falls only when the route starts again, so this has to be compared before the
    // saved index is refreshed below.
    looped = run.waypointIndex() < index;
    before = hare.position();
    index = run.waypointIndex();
  }
  ASSERT_TRUE(looped);
  EXPECT_EQ(reached, 3);
  EXPECT_EQ(still, 4) << "three waypoints, and the frame that starts the route again";
  EXPECT_LE(glm::distance(hare.position(), glm::vec3(-100, 200, 0)), 20.0f)
      << "it cut straight back from the last waypoint";
}

TEST(Runner, TheFoxIsRemovedAtTheEndOfItsRoute) {
  Scene sc;
  ASSERT_TRUE(sc.s.runUntil([&] { return sc.s.find("Fox") == nullptr; }, 2000));
  EXPECT_EQ(sc.s.traced("destroy", "Fox"), 1);
}

TEST(Runner, APausedAnimationFreezesTheFigureAndKeepsItsWaypoint) {
  Scene sc;
  sc.s.frames(100);
  auto& anim = sc.s.component<SpriteAnimator>("Hare");
  const int index = sc.s.component<StartRun>("Hare").waypointIndex();
  anim.stop();
  const glm::vec3 at = sc.s.object("Hare").position();
  sc.s.frames(30);
  EXPECT_EQ(sc.s.object("Hare").position(), at);
  EXPECT_EQ(sc.s.component<StartRun>("Hare").waypointIndex(), index);
  anim.play("run");
  sc.s.frame();
  // A frame that changes the waypoint leaves the figure still, so this needs the first frame after
  // the pause to be a moving one. Another frame count or seed above can shift that.
  EXPECT_NE(sc.s.object("Hare").position(), at);
}

TEST(Runner, AnEmptyRouteEndsAtOnce) {
  Scene sc;
  EXPECT_EQ(sc.s.find("Lost"), nullptr) << "removed in its first running frame";
  sc.s.frames(3);
  ASSERT_NE(sc.s.find("LostLooper"), nullptr);
  EXPECT_EQ(sc.s.component<StartRun>("LostLooper").waypointIndex(), 0);
  EXPECT_EQ(sc.s.object("LostLooper").position(), glm::vec3(0));
}

TEST(Prop, ComesToTheFrontSpinningAndBouncesLessAndLessUntilItLies) {
  Scene sc;
  GameObject& nut = sc.s.object("Nut");
  EXPECT_EQ(nut.position().z, -5.0f);
  EXPECT_GT(glm::length(sc.s.component<Rigidbody>("Nut").angularVelocity()), 0.0f);
  auto& coco = sc.s.component<BouncingProp>("Nut");
  auto& sound = sc.s.component<SoundSource>("Nut");
  std::vector<int> budgets{coco.budget()};
  std::vector<double> sounds;
  int seenSounds = 0;
  for (int i = 0; i < int(20 / kDt); ++i) {
    sc.s.frame();
    if (coco.budget() != budgets.back()) budgets.push_back(coco.budget());
    // The trace count is cumulative, so the loop adds one time stamp per new sound. Two sounds in
    // one frame would get equal stamps and fail the gap check below.
    for (; seenSounds < sc.s.traced("sound", "Nut sounds/boing.ogg"); ++seenSounds)
      sounds.push_back(sc.s.engine().clock().time);
  }
  ASSERT_GE(budgets.size(), 3u);
  for (size_t i = 1; i < budgets.size(); ++i) {
    // From 20000, one push leaves more than 10000 and a second in the same frame more than 5000,
    // which is the quarter tested below.
    const int push = budgets[i - 1] - budgets[i];
    EXPECT_GE(push, 1);
    // A frame may hold two pushes (two bodies touched), each below half of
    // what was left before it.
    EXPECT_GT(budgets[i], budgets[i - 1] / 4) << "each push below half of what was left";
  }
  EXPECT_LT(budgets.back(), 5000);
  EXPECT_GE(budgets[budgets.size() - 2], 5000) << "no push once below the last 5000";
  for (size_t i = 1; i < sounds.size(); ++i)
    EXPECT_GE(sounds[i] - sounds[i - 1], sound.clipLength() - 1e-6) << "never over itself";
  EXPECT_GE(sounds.size(), 2u);
  const float y = nut.position().y;
  sc.s.seconds(1.0);
  EXPECT_NEAR(nut.position().y, y, 0.5f) << "it lies on the ground";
  EXPECT_NEAR(y, -230.0f, 1.0f);
}

TEST(Prop, OneThatNeverLandsIsRemovedBelowMinusThousand) {
  Scene sc;
  GameObject* stone = sc.s.find("Stone");
  ASSERT_NE(stone, nullptr);
  // The condition is tested before each further frame, so the stone is still alive when its height
  // is read. After the next frame only a lookup by name is valid.
  ASSERT_TRUE(sc.s.runUntil([&] { return stone->position().y <= -1000.0f; }, 200));
  sc.s.frame();  // its next update sees it there
  EXPECT_EQ(sc.s.find("Stone"), nullptr);
  EXPECT_EQ(sc.s.traced("sound", "Stone sounds/boing.ogg"), 0);
}

TEST(TimedRemoval, RemovesItsObjectTimetodestroySecondsAfterItStarted) {
  Scene sc;  // both started in the first frame, at 0.02 s
  // 24 frames bring the clock to 0.50 s, 0.48 s after the start; the next frame makes it 0.5 s.
  // For the egg, 74 more frames reach 2.00 s, and one more makes 2 s since the start.
  sc.s.seconds(0.48);
  EXPECT_NE(sc.s.find("Milk"), nullptr);
  sc.s.frame();
  EXPECT_EQ(sc.s.find("Milk"), nullptr);
  sc.s.seconds(1.48);
  EXPECT_NE(sc.s.find("Egg"), nullptr);
  sc.s.frame();
  EXPECT_EQ(sc.s.find("Egg"), nullptr);
}

}  // namespace
}  // namespace pb::test
