// Frame-animated figures that react to touches: the gesture form (tap,
// touch-down, drag) with its chance of a copy, and the polling form with dust.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/anim/sprite_animator.h"
#include "scene_fixture.h"
#include "scene_objects/sprite_tap_reaction.h"

namespace pb::test {
namespace {

// A figure at x with a half-second clip, its own sound and the gesture form.
std::string figure(const std::string& name, float x, const std::string& extra = "") {
  // The name serves twice, so figure("cow", 0) also plays sounds/cow.ogg. The extra text is pasted
  // straight after the last component's kind and must therefore begin with a comma. Five frames at
  // 10 fps make the half second that the tests wait for.
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, 0, 0],
    "components": [
      {"kind": "BoxCollider", "size": [1, 1, 1]},
      {"kind": "SpriteRenderer", "picture": "🐄", "size": [1, 1]},
      {"kind": "SpriteAnimator", "playOnStart": false,
       "clips": [{"name": "moo", "fps": 10, "frames": ["🐮", "🐄", "🐮", "🐄", "🐮"]}]},
      {"kind": "SoundSource", "clip": "sounds/)" +
         name + R"(.ogg"},
      {"kind": "StartAnimationTouch")" +
         extra + "}]}";
}

std::string withHeart(const std::string& objects) {
  // The text must end in the closing brace itself. With a newline after it, pop_back would drop
  // the newline instead and the added list would land outside the JSON object.
  std::string text = sceneWithCamera(objects);
  text.pop_back();  // the closing brace: add the templates list
  return text + R"(, "templates": [{"name": "Heart", "components": [
    {"kind": "SpriteRenderer", "picture": "❤️"}]}]})";
}

// The figure is started by the touch-down, so the same finger's tap event arrives while the clip
// runs. Sound, animation and copy are each counted, because a second start would show up in all
// three.
TEST(SpriteOnTap, ABusyFigureIgnoresTheTapThatFollowsItsTouchDown) {
  TestScene s;
  s.loadJson(withHeart(figure("cow", 0,
                              R"(, "gameObjectToStart": "templates/Heart",
                                   "RandomSpawnItem": true, "RandomSpawnRate": 1)")));
  s.frame();
  s.tapObject("cow");  // touch-down starts it; the tap's own event finds it busy
  s.tapObject("cow");  // still busy
  EXPECT_EQ(s.traced("sound", "cow sounds/cow.ogg"), 1);
  EXPECT_EQ(s.traced("anim", "cow moo"), 1);
  EXPECT_EQ(s.traced("copy", "templates/Heart Heart"), 1);

  // Five frames at 10 fps have now run out, so the next touch finds the figure idle.
  s.seconds(0.5);
  s.tapObject("cow");
  EXPECT_EQ(s.traced("sound", "cow sounds/cow.ogg"), 2) << "idle again once the clip ended";
}

// The pig is touched beforehand and is still in its clip when the drag crosses it, while cow and
// hen are idle. One pass over the three thus covers both outcomes.
TEST(SpriteOnTap, ADragStartsEachIdleFigureItPassesButNotABusyOne) {
  TestScene s;
  s.loadJson(sceneWithCamera(figure("cow", -4) + "," + figure("pig", 0) + "," + figure("hen", 4)));
  s.frame();
  s.down(s.screenPointOf("pig"));  // the pig is busy when the drag reaches it
  s.frame();
  s.up();
  s.frame();
  // Drops the pig's own start from the trace, so that any "pig moo" found later could only come
  // from the drag.
  s.clearTrace();

  // The path starts 100 pixels left of the cow and ends 100 pixels right of the hen, so the finger
  // enters and leaves each figure instead of landing on one.
  const glm::vec2 from = s.screenPointOf("cow") - glm::vec2(100, 0);
  const glm::vec2 to = s.screenPointOf("hen") + glm::vec2(100, 0);
  s.drag(from, to, 12);  // about 0.2 s, well inside the pig's half second
  EXPECT_EQ(s.traced("anim", "cow moo"), 1);
  EXPECT_EQ(s.traced("anim", "pig moo"), 0);
  EXPECT_EQ(s.traced("anim", "hen moo"), 1);
  EXPECT_EQ(s.traced("sound", "hen sounds/hen.ogg"), 1);
}

TEST(SpriteOnTap, AFingerDraggedOntoAFigureAndRestingThereStartsItOnce) {
  TestScene s;
  s.loadJson(sceneWithCamera(figure("cow", 0)));
  s.frame();
  const glm::vec2 cow = s.screenPointOf("cow");
  // The final false leaves the finger down where the drag ends, which the wait below needs.
  s.drag(cow - glm::vec2(100, 0), cow, 5, 0, false);
  s.seconds(2.0);  // four times the clip's length, the finger still on the cow
  EXPECT_EQ(s.traced("anim", "cow moo"), 1);
}

// One row of the table below. The settings are pasted into the figure's touch component, so they
// start with a comma like any other extra text.
struct CopyCase {
  const char* name;
  const char* settings;
  int copies;  // of 12 successful touches; -1: some but not all
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages, where
// it would otherwise dump the struct's bytes.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class SpriteOnTapCopies : public ::testing::TestWithParam<CopyCase> {};

TEST_P(SpriteOnTapCopies, CopiesFollowTheSwitchAndTheChance) {
  TestScene s;
  s.loadJson(withHeart(figure("cow", 2.5f, GetParam().settings)));
  s.frame();
  const int touches = 12;
  // Waiting half a second after each tap lets the clip end, so all 12 taps find the figure idle
  // and count as successful touches.
  for (int i = 0; i < touches; ++i) {
    s.tapObject("cow");
    s.seconds(0.5);
  }
  EXPECT_EQ(s.traced("sound", "cow sounds/cow.ogg"), touches) << "every touch animates and sounds";
  const int copies = s.traced("copy", "templates/Heart Heart");
  // Chance decides the number here, so the test only rules out the extremes: anything from 1 to 11
  // copies passes.
  if (GetParam().copies < 0) {
    EXPECT_GT(copies, 0);
    EXPECT_LT(copies, touches);
  } else {
    EXPECT_EQ(copies, GetParam().copies);
  }
}

// A rate of 0 or below behaves as 1, so those rows expect a copy for each of the 12 touches. The
// last argument turns the case name into the test's suffix, which is why the names are unique and
// use letters only.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteOnTapCopies,
    ::testing::Values(
        CopyCase{"RateOneAlways",
                 R"(, "gameObjectToStart": "templates/Heart", "RandomSpawnItem": true,
                      "RandomSpawnRate": 1)",
                 12},
        CopyCase{"SwitchOffNever",
                 R"(, "gameObjectToStart": "templates/Heart", "RandomSpawnItem": false,
                      "RandomSpawnRate": 1)",
                 0},
        CopyCase{"NoTemplateNever", R"(, "RandomSpawnItem": true, "RandomSpawnRate": 1)", 0},
        CopyCase{"DefaultRateSometimes",
                 R"(, "gameObjectToStart": "templates/Heart", "RandomSpawnItem": true)", -1},
        CopyCase{"RateZeroCountsAsOne",
                 R"(, "gameObjectToStart": "templates/Heart", "RandomSpawnItem": true,
                      "RandomSpawnRate": 0)",
                 12},
        CopyCase{"NegativeRateCountsAsOne",
                 R"(, "gameObjectToStart": "templates/Heart", "RandomSpawnItem": true,
                      "RandomSpawnRate": -4)",
                 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteOnTap, TheCopyStandsAtTheFigureUnturnedAndTheTemplateTurns) {
  TestScene s;
  s.loadJson(withHeart(figure("cow", 2.5f,
                              R"(, "gameObjectToStart": "templates/Heart",
                                   "gameObjectToStartRoationY": 3, "RandomSpawnItem": true,
                                   "RandomSpawnRate": 1)")));
  s.frame();
  s.tapObject("cow");
  // The copy stands at the top level as "Heart", while the template keeps its path
  // "templates/Heart", so both can be looked up separately.
  GameObject& copy = s.object("Heart");
  EXPECT_EQ(copy.position(), glm::vec3(2.5f, 0, 0));
  // glm::quat takes w first, so (1, 0, 0, 0) is no turn at all. The template's value below has w =
  // 0 and y = 1: the 3 from the settings scaled to unit length.
  EXPECT_EQ(copy.localRotation(), glm::quat(1, 0, 0, 0));
  // The raw quaternion (0, 3, 0, 0): a half turn about the vertical axis.
  EXPECT_EQ(s.object("templates/Heart").localRotation(), glm::quat(0, 0, 1, 0));
}

// The polling form, with dust from the child "dust".
std::string dustyFigure(float dustSeconds) {
  // The bleat lasts 0.5 s, five frames at 10 fps, and the argument sets only how long the dust
  // runs. A short dust of 0.1 s is over before the first pass ends, while a longer one outlasts it
  // and lets repeats be seen.
  return sceneWithCamera(R"({"name": "goat", "components": [
      {"kind": "BoxCollider", "size": [1, 1, 1]},
      {"kind": "SpriteRenderer", "picture": "🐐", "size": [1, 1]},
      {"kind": "SpriteAnimator", "playOnStart": false,
       "clips": [{"name": "bleat", "fps": 10, "frames": ["🐐", "🐐", "🐐", "🐐", "🐐"]}]},
      {"kind": "SoundSource", "clip": "sounds/goat.ogg"},
      {"kind": "StartAnimationTouchAndPartikel"}],
    "children": [{"name": "dust", "components": [
      {"kind": "ParticleEffect", "duration": )" +
                         std::to_string(dustSeconds) + "}]}]}");
}

TEST(SpriteWithDustOnTouch, AStillFingerTriggersOnceAMovingOneAgainAfterTheClip) {
  TestScene s;
  s.loadJson(dustyFigure(0.1f));
  s.frame();
  const glm::vec2 p = s.screenPointOf("goat");
  s.down(p);
  // Twice the clip's length: the goat has been idle again for a while, yet a finger that does not
  // move must not restart it.
  s.seconds(1.0);
  EXPECT_EQ(s.traced("sound", "goat sounds/goat.ogg"), 1) << "held still: once";
  // The finger swings between 3 pixels left and right of the centre, so it moves in each frame and
  // stays on the goat. Twelve frames fit inside the half-second clip, leaving room for one new
  // start only.
  for (int i = 1; i <= 12; ++i) {  // 0.2 s of movement, inside one pass of the clip
    s.move(p + glm::vec2(i % 2 ? 3.0f : -3.0f, 0));
    s.frame();
  }
  s.up();
  s.frame();
  EXPECT_EQ(s.traced("sound", "goat sounds/goat.ogg"), 2) << "moving: again, once the clip ended";
}

TEST(SpriteWithDustOnTouch, TwoFingersLandingTogetherTriggerOnce) {
  TestScene s;
  s.loadJson(dustyFigure(0.1f));
  s.frame();
  const glm::vec2 p = s.screenPointOf("goat");
  s.down(p, 0);
  // Both fingers go down before the next frame runs, so the goat sees the two touches in one
  // update.
  s.down(p + glm::vec2(5, 5), 1);
  s.frame();
  EXPECT_EQ(s.traced("sound", "goat sounds/goat.ogg"), 1);
  EXPECT_EQ(s.traced("anim", "goat bleat"), 1);
}

// With 1.2 s of dust, the passes ending at 0.5 and 1.0 s find it still running and start another.
// The pass ending at 1.5 s finds it gone and the goat stops, well before the 3 s are over.
TEST(SpriteWithDustOnTouch, DustKeepsTheClipRepeatingUntilItStops) {
  TestScene s;
  s.loadJson(dustyFigure(1.2f));
  s.frame();
  s.tapObject("goat");
  s.seconds(3.0);
  // Passes start at 0, 0.5 and 1.0 s; the dust is gone when the third ends.
  EXPECT_EQ(s.traced("anim", "goat bleat"), 3);
  EXPECT_EQ(s.traced("sound", "goat sounds/goat.ogg"), 1) << "repeats are silent";
  EXPECT_FALSE(s.component<SpriteAnimator>("goat").isPlaying());
}

}  // namespace
}  // namespace pb::test
