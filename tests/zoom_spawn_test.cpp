// Items that swell on a touch, and objects that make a copy at most once per
// respawn time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "platform/anim/particle_effect.h"
#include "scene_fixture.h"
#include "scene_objects/zoom_reaction.h"

namespace pb::test {
namespace {

// Builds small scenes as JSON text, plays touches on them frame by frame and checks the outcome
// through scales, rotations and the traced sound and copy events. The zoom tests share one ball
// scene and mostly touchAndZoom, which measures the zoom while it runs. The respawn tests share a
// tree that begins inactive, so that a test chooses the frame in which it starts.
std::string zoomScene(const std::string& scale, const std::string& kind,
                      const std::string& settings = "") {
  std::string text =
      sceneWithCamera(R"({"name": "ball", "position": [1, 2, 0], "scale": )" + scale +
                      R"(, "components": [
      {"kind": "BoxCollider", "size": [1, 1, 1]},
      {"kind": "SoundSource", "clip": "sounds/boing.ogg"},
      {"kind": ")" + kind +
                      R"(", "gameObjectToStart": "templates/Star")" + settings + R"(}],
    "children": [{"name": "dust", "components": [{"kind": "ParticleEffect"}]}]})");
  // The text ends with the scene's closing brace; dropping it lets the templates follow as one
  // more key of the same top-level object, which the added text closes again.
  text.pop_back();
  return text + R"(, "templates": [{"name": "Star", "components": [
    {"kind": "SpriteRenderer", "picture": "⭐"}]}]})";
}

template <class Zoom>
struct ZoomRun {
  // Lower than the scales used here, so the first measured frame replaces it even for the mirrored
  // ball at x = -1.
  glm::vec3 largest{-1e9f};
  int frames = 0;  // frames from the touch to the end of the zoom
};

// Lands a finger on the ball, lifts it, and runs until the zoom is over.
template <class Zoom>
ZoomRun<Zoom> touchAndZoom(TestScene& s, int fingers = 1) {
  ZoomRun<Zoom> run;
  const glm::vec2 p = s.screenPointOf("ball");
  for (int f = 0; f < fingers; ++f) s.down(p + glm::vec2(4.0f * f, 0), f);
  // A frame has to run between landing and lifting, so that the touch starts the zoom the loop
  // below waits on.
  s.frame();
  for (int f = 0; f < fingers; ++f) s.up(f);
  auto& zoom = s.component<Zoom>("ball");
  GameObject& ball = s.object("ball");
  // The cap keeps a zoom that does not end from hanging the test.
  while (zoom.zooming() && run.frames < 1000) {
    s.frame();
    ++run.frames;
    const glm::vec3 sc = ball.localScale();
    // Only x is compared, but the whole scale of that frame is kept, so y and z can be checked at
    // the same moment.
    if (sc.x > run.largest.x) run.largest = sc;
  }
  return run;
}

struct ZoomCase {
  const char* name;
  glm::vec3 scale;
  float largestX;  // about; 0: never larger than at the start
};
void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

class ZoomBack : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomBack, GrowsByTheSameStepOnBothAxesAndEndsExactlyOnItsSize) {
  const ZoomCase& c = GetParam();
  TestScene s;
  s.loadJson(zoomScene("[" + std::to_string(c.scale.x) + ", " + std::to_string(c.scale.y) + ", " +
                           std::to_string(c.scale.z) + "]",
                       "ZoomItemOnTouch"));
  s.frame();
  auto run = touchAndZoom<ZoomOnTouch>(s);
  EXPECT_EQ(s.object("ball").localScale(), c.scale);
  EXPECT_EQ(s.traced("sound", "ball sounds/boing.ogg"), 1);
  EXPECT_EQ(s.traced("copy", "templates/Star Star"), 1);
  if (c.largestX == 0) {
    EXPECT_EQ(run.frames, 1) << "one shrink step, set back in the same frame";
    EXPECT_EQ(run.largest, c.scale);
    return;
  }
  // Growth per frame at 60 frames a second. The zoom may pass its limit by one step at most: from
  // size 1 the peak lies between 1.15 and about 1.1533, with 1e-4 left for rounding.
  const float step = 0.2f / 60.0f;
  EXPECT_GT(run.largest.x, c.largestX);
  EXPECT_LT(run.largest.x, c.largestX + step + 1e-4f);
  // Both axes gain the same amount, not the same ratio: when the wide ball's x goes from 2 to
  // about 2.3, its y goes from 1 to about 1.3, not 1.15.
  EXPECT_NEAR(run.largest.y - c.scale.y, run.largest.x - c.scale.x, 1e-4f);
  EXPECT_EQ(run.largest.z, c.scale.z);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomBack,
                         ::testing::Values(ZoomCase{"Even", {1, 1, 1}, 1.15f},
                                           ZoomCase{"Wide", {2, 1, 1}, 2.3f},
                                           ZoomCase{"Mirrored", {-1, 1, 1}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomOnTouch, TwoFingersGiveTwoCopiesAndOneZoom) {
  TestScene s;
  s.loadJson(zoomScene("1", "ZoomItemOnTouch", R"(, "gameObjectToStartRoationY": 1)"));
  s.frame();
  auto run = touchAndZoom<ZoomOnTouch>(s, 2);
  EXPECT_EQ(s.traced("copy", "templates/Star Star"), 2);
  EXPECT_EQ(s.traced("sound", "ball sounds/boing.ogg"), 1) << "not restarted while sounding";
  EXPECT_LT(run.largest.x, 1.15f + 0.2f / 60.0f + 1e-4f) << "one zoom, not two on top";
  GameObject& star = s.object("Star");
  EXPECT_EQ(star.position(), glm::vec3(1, 2, 0.5f));
  // glm's constructor takes w first, so this is w = 0, y = 1: a half turn about the y axis.
  EXPECT_EQ(star.localRotation(), glm::quat(0, 0, 1, 0)) << "the raw quaternion (0, 1, 0, 0)";
}

TEST(ZoomOnTouch, AStillFingerZoomsOnceAMovingOneAgainAfterEachZoom) {
  TestScene s;
  s.loadJson(zoomScene("1", "ZoomItemOnTouch", R"(, "speed": 20)"));  // 2 per second
  s.frame();
  auto& zoom = s.component<ZoomOnTouch>("ball");
  const glm::vec2 p = s.screenPointOf("ball");
  // This finger stays down to the end of the test; the moves below belong to the same touch.
  s.down(p);
  s.seconds(1.5);
  EXPECT_FALSE(zoom.zooming());
  EXPECT_EQ(s.traced("copy", "templates/Star Star"), 1);
  int starts = 0;
  for (int i = 0; i < 60; ++i) {
    s.move(p + glm::vec2(i % 2 ? 2.0f : -2.0f, 0));
    const bool was = zoom.zooming();
    s.frame();
    // Counts the frames in which the zoom goes from idle to running, each of which must match one
    // more copy below.
    starts += !was && zoom.zooming();
  }
  EXPECT_GE(starts, 3) << "a new zoom as soon as each one ends";
  EXPECT_EQ(s.traced("copy", "templates/Star Star"), 1 + starts);
}

TEST(ZoomWithDustOnTouch, BigSpeedDustAndASoundForEveryFinger) {
  TestScene s;
  s.loadJson(zoomScene("[100, 100, 1]", "ZoomItemOnTouchAndPartikel"));
  s.frame();
  auto run = touchAndZoom<ZoomWithDustOnTouch>(s, 2);
  EXPECT_EQ(s.object("ball").localScale(), glm::vec3(100, 100, 1));
  EXPECT_GT(run.largest.x, 110.0f);
  // A step is 100/60, about 1.67. Six steps only reach 110, so the seventh passes it, at about
  // 111.67; seven up and seven down make the 14 frames.
  EXPECT_LT(run.largest.x, 110.0f + 100.0f / 60.0f + 1e-3f);
  EXPECT_NEAR(run.frames, 14, 1) << "about 0.1 s up and as long down";
  EXPECT_TRUE(s.component<ParticleEffect>("ball/dust").isPlaying());
  EXPECT_EQ(s.traced("sound", "ball sounds/boing.ogg"), 2) << "always started again";
  EXPECT_EQ(s.traced("copy", "templates/Star Star"), 2);
  EXPECT_EQ(s.object("Star").localRotation(), glm::quat(1, 0, 0, 0));
}

// SpawnItemOnTouch on a frame time that adds up exactly: 1/8 s.
constexpr double kDt = 0.125;

std::string treeScene(float respawn) {
  std::string text = sceneWithCamera(R"({"name": "tree", "active": false, "components": [
      {"kind": "BoxCollider", "size": [2, 2, 1]},
      {"kind": "SpawnItemOnTouch", "gameObjectToStart": "templates/Apple", "ReSpawnTimer": )" +
                                     std::to_string(respawn) + "}]}");
  text.pop_back();
  return text + R"(, "templates": [{"name": "Apple", "position": [0.5, -1, 0],
    "rotation": [0, 0, 30], "components": [{"kind": "SpriteRenderer", "picture": "🍎"}]}]})";
}

struct SpawnCase {
  const char* name;
  float respawn;
  std::vector<int> lifts;  // frames after the tree's start frame in which a short tap lifts
  int copies;
};
void PrintTo(const SpawnCase& c, std::ostream* os) { *os << c.name; }

class Respawn : public ::testing::TestWithParam<SpawnCase> {};

TEST_P(Respawn, CopiesOnlyOnceTheRespawnTimeIsStrictlyOver) {
  const SpawnCase& c = GetParam();
  TestScene s(SceneOptions{.dt = kDt});
  s.loadJson(treeScene(c.respawn));
  s.frame();
  // Each tap is a finger of its own: down two frames before its lift.
  const int last = *std::max_element(c.lifts.begin(), c.lifts.end());
  // Begins at -2 because a tap that lifts in frame 0 must land two frames earlier, while the tree
  // is still inactive.
  for (int f = -2; f <= last; ++f) {
    if (f == 0) s.object("tree").setActive(true);  // it starts in this frame
    for (size_t i = 0; i < c.lifts.size(); ++i) {
      // The index serves as finger id and as pixel offset, so equal entries such as 3, 3 become
      // two separate fingers lifting in the same frame.
      if (c.lifts[i] - 2 == f) s.down(s.screenPointOf("tree") + glm::vec2(i, 0), int(i));
      if (c.lifts[i] == f) s.up(int(i));
    }
    s.frame();
  }
  EXPECT_EQ(s.traced("copy", "templates/Apple Apple"), c.copies);
}

// With frames of 1/8 s, lifts in frames 1 and 9 are exactly 1 s apart, which is not yet over, so
// there is one copy; frame 10 makes it 1.125 s and a second copy. With a time of 0, two lifts in
// one frame are 0 s apart and give one copy, while -1 is already exceeded by 0 s and lets each tap
// through.
INSTANTIATE_TEST_SUITE_P(
    Cases, Respawn,
    ::testing::Values(SpawnCase{"InTheStartFrameNone", 1, {0}, 0},
                      SpawnCase{"RightAfterOpeningOne", 1, {1}, 1},
                      SpawnCase{"ExactlyTheRespawnTimeLaterNone", 1, {1, 9}, 1},
                      SpawnCase{"AMomentLaterOne", 1, {1, 10}, 2},
                      SpawnCase{"TapsInBetweenDoNotPushItBack", 1, {1, 4, 7, 10}, 2},
                      SpawnCase{"ZeroOncePerFrame", 0, {3, 3, 6}, 2},
                      SpawnCase{"NegativeEveryTap", -1, {3, 3, 6}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpawnItemOnTouch, TheCopyTakesTheTemplatesPlaceWithoutAParent) {
  TestScene s;
  s.loadJson(treeScene(5));
  s.object("tree").setActive(true);
  // The tree starts in this frame; a tap lifted in the start frame itself would give no copy.
  s.frame();
  s.tapObject("tree");
  GameObject& apple = s.object("Apple");
  EXPECT_EQ(apple.parent(), nullptr);
  EXPECT_EQ(apple.position(), glm::vec3(0.5f, -1, 0));
  // A quaternion and its negative are the same rotation, so the dot product of equal rotations may
  // be 1 or -1; hence the absolute value.
  EXPECT_NEAR(
      std::abs(glm::dot(apple.localRotation(), s.object("templates/Apple").localRotation())), 1.0f,
      1e-6f);
}

}  // namespace
}  // namespace pb::test
