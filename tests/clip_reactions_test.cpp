// Figures driven by named clips: the tap-and-idle figure and the story figure
// that walks through its steps and resets later.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/anim/clip_animator.h"
#include "platform/physics/collider.h"
#include "scene_fixture.h"
#include "scene_objects/tap_story_figure.h"

namespace pb::test {
namespace {

// Clips of half a second (a little hop) and looping idles.
const char* kClips = R"(
  {"name": "hop", "additive": true, "keys": [{"time": 0, "position": [0, 0, 0]},
                                            {"time": 0.5, "position": [0, 0, 0]}]},
  {"name": "wave", "additive": true, "keys": [{"time": 0, "rotation": [0, 0, 0]},
                                             {"time": 0.5, "rotation": [0, 0, 0]}]},
  {"name": "walk", "additive": true, "keys": [{"time": 0, "scale": 1}, {"time": 0.5, "scale": 1}]},
  {"name": "jump", "additive": true, "keys": [{"time": 0, "scale": 1}, {"time": 0.5, "scale": 1}]},
  {"name": "idle", "loop": true, "additive": true, "keys": [{"time": 0, "scale": 1},
                                                           {"time": 1, "scale": 1}]},
  {"name": "idle1", "loop": true, "additive": true, "keys": [{"time": 0, "scale": 1},
                                                            {"time": 1, "scale": 1}]},
  {"name": "idle2", "loop": true, "additive": true, "keys": [{"time": 0, "scale": 1},
                                                            {"time": 1, "scale": 1}]},
  {"name": "proud", "additive": true, "keys": [{"time": 0, "scale": 1}, {"time": 0.5, "scale": 1}]}
)";

// Builds one figure as JSON text. `component` and `position` are pasted in unquoted, so they must
// be valid JSON themselves, an object and an array. The sound file takes the figure's name, which
// lets a test tell from the trace whose sound played. With playOnStart false, the clips seen in a
// trace come from the reaction component under test.
std::string clipFigure(const std::string& name, const std::string& component,
                       const std::string& position = "[0, 0, 0]") {
  return R"({"name": ")" + name + R"(", "position": )" + position + R"(, "components": [
      {"kind": "BoxCollider", "size": [1, 1, 1]},
      {"kind": "ClipAnimator", "playOnStart": false, "defaultClip": "hop", "clips": [)" +
         kClips + R"(]},
      {"kind": "SoundSource", "clip": "sounds/)" +
         name + R"(.ogg"},
      )" +
         component + "]}";
}

TEST(ClipTapFigure, WithEverySettingEmptyATapSoundsAndPlaysTheDefaultClip) {
  TestScene s;
  s.loadJson(sceneWithCamera(clipFigure("horse", R"({"kind": "StartAnimOnTouch"})")));
  s.clearTrace();
  s.frame();
  s.tapObject("horse");
  s.seconds(2);
  EXPECT_EQ(s.traced("sound", "horse sounds/horse.ogg"), 1);
  // Two seconds outlast the half-second hop four times over, so an idle clip started after it
  // would show up here as a third line.
  ASSERT_EQ(s.trace().size(), 2u) << "the sound and one clip, nothing else";
  EXPECT_EQ(s.traced("anim", "horse hop"), 1);
}

TEST(ClipTapFigure, ATapAlwaysPlaysButASoundingSoundIsLeftAlone) {
  TestScene s;
  s.loadJson(sceneWithCamera(clipFigure(
      "cow", R"({"kind": "StartAnimOnTouch", "playTouch": "wave", "playDefault": "idle"})")));
  s.frame();
  s.tapObject("cow");
  s.tapObject("cow");  // the moo (over a second) still sounds, the wave still plays
  // The second tap comes while the first wave still plays and starts it again, so the clip is
  // traced twice. The sound is traced once because a playing sound is not restarted.
  EXPECT_EQ(s.traced("anim", "cow wave"), 2);
  EXPECT_EQ(s.traced("sound", "cow sounds/cow.ogg"), 1);
  // 0.6 s is just longer than the half-second wave, so the figure has had to choose its next clip
  // by now.
  s.seconds(0.6);
  EXPECT_TRUE(s.component<ClipAnimator>("cow").isPlaying("idle")) << "idle after the tap clip";
}

TEST(ClipTapFigure, StartsWithItsStartClipAndIdlesProudlyWhileTheEggIsThere) {
  TestScene s;
  // The hop serves as the idle clip here because it does not loop. It ends every half second, and
  // each end is a new moment at which the figure looks for the Egg. That is why each 0.6 s wait
  // below is long enough to see the choice change.
  s.loadJson(sceneWithCamera(clipFigure("hen", R"({"kind": "StartAnimOnTouch",
      "playOnStartDefault": "wave", "playDefault": "hop", "SpawnItemName": "Egg",
      "PlayOnItemisSpawn": "proud"})")));
  s.clearTrace();
  s.frame();
  EXPECT_EQ(s.trace(), std::vector<std::string>{"trace 0 anim hen wave"});
  auto& anim = s.component<ClipAnimator>("hen");
  s.seconds(0.6);
  EXPECT_TRUE(anim.isPlaying("hop"));

  GameObject& egg = s.engine().createObject("Egg");
  s.seconds(0.6);
  EXPECT_TRUE(anim.isPlaying("proud")) << "at the next idle moment";
  s.engine().destroy(egg);
  s.seconds(0.6);
  EXPECT_TRUE(anim.isPlaying("hop"));
}

// The story figure: three steps, each with a tap clip and an idle clip.
std::string storyScene(const std::string& settings, const std::string& behind = "") {
  // `settings` is pasted into the component after its kind, so it must be a bare list of JSON
  // members with no braces and no comma at either end. `behind` is a whole further object, or
  // empty for none.
  std::string objects = clipFigure(
      "donkey", R"({"kind": "StartAnimOnTouchMultiAnim", )" + settings + "}", "[-4, 0, 0]");
  if (!behind.empty()) objects += "," + behind;
  return sceneWithCamera(objects);
}

// The three lists run in parallel: step i plays PlayOnTouch[i], goes to MovetoPos[i] and then
// rests in PlayDefault[i]. ResetPosition is left out so that a test can append its own without
// naming the key twice.
const char* kThreeSteps = R"(
    "PlayOnTouch": ["wave", "walk", "jump"], "PlayDefault": ["idle", "idle1", "idle2"],
    "MovetoPos": [[0, 0, 0], [-2, 0, 0], [-2, 2, 0]], "ResetPos": [4, -3, 0])";

// Taps the figure once it has come to rest in its idle clip.
void tapWhenIdle(TestScene& s, const std::string& figure = "donkey") {
  // At rest means three things at once: the collider is enabled, a looping clip plays (in these
  // scenes only the idle clips loop), and the figure stands on its target. A tap sent earlier
  // could miss the figure, as its collider is off during a tap clip. ASSERT_TRUE returns from this
  // helper alone, so after a timeout the tap is skipped and the calling test carries on.
  ASSERT_TRUE(s.runUntil([&] {
    auto* c =
        s.component<Collider>(figure).enabled() ? &s.component<ClipAnimator>(figure) : nullptr;
    return c && c->isPlaying() && c->currentClip()->loop &&
           s.object(figure).position() == s.component<TapStoryFigure>(figure).targetPos();
  }));
  s.tapObject(figure);
}

TEST(TapStoryFigure, WalksThroughThreeStepsAndResetsAfterTheTimer) {
  TestScene s;
  s.loadJson(storyScene(kThreeSteps));
  s.frame();
  auto& story = s.component<TapStoryFigure>("donkey");
  GameObject& donkey = s.object("donkey");

  tapWhenIdle(s);
  EXPECT_EQ(story.playPos(), 1);
  EXPECT_EQ(story.targetPos(), glm::vec3(-4, 0, 0)) << "(0, 0, 0) keeps the old target";
  tapWhenIdle(s);
  EXPECT_EQ(story.targetPos(), glm::vec3(-2, 0, 0));
  tapWhenIdle(s);
  EXPECT_EQ(story.targetPos(), glm::vec3(-2, 2, 0));
  EXPECT_EQ(s.traced("anim", "donkey wave"), 1);
  EXPECT_EQ(s.traced("anim", "donkey walk"), 1);
  EXPECT_EQ(s.traced("anim", "donkey jump"), 1);

  // The third step came with the lift, in the input of the frame just run; the
  // same frame's update ended the story.
  EXPECT_EQ(story.playPos(), 0);
  EXPECT_TRUE(story.isScheduled("ResetImagePos"));
  const double endedAt = s.engine().clock().time;

  // The reset plays the first tap clip again, so the second "wave" in the trace marks the very
  // frame of the reset. The position is checked in that frame, before the walk home begins.
  ASSERT_TRUE(s.runUntil([&] { return s.traced("anim", "donkey wave") == 2; }, 700));
  EXPECT_NEAR(s.engine().clock().time - endedAt, 10.0, s.dt() + 1e-9);
  EXPECT_EQ(donkey.position(), glm::vec3(4, -3, 0)) << "jumped to the reset point";
  s.seconds(2);
  // The last step's target was (-2, 2, 0), so ending at (-4, 0, 0) shows that the reset also sets
  // the target back to where the figure started.
  EXPECT_EQ(donkey.position(), glm::vec3(-4, 0, 0)) << "walked home";
  EXPECT_TRUE(s.component<Collider>("donkey").enabled()) << "idle again";
}

// A hop slower than the walk is not walked back: the figure rises by what the
// clip adds while it stands, and hops along while it walks to its new place.
TEST(TapStoryFigure, ATapClipsHopShowsWhileTheFigureStandsOrWalks) {
  TestScene s;
  // "peek" rises to 2 units at 0.5 s and is down again at 1 s. The second step walks 2 units at
  // speed 8, which takes 0.25 s, so half a second after the tap the figure has arrived but is
  // still at the top of its hop.
  s.loadJson(sceneWithCamera(R"({"name": "squirrel", "position": [-4, 0, 0], "components": [
      {"kind": "BoxCollider", "size": [1, 1, 1]},
      {"kind": "ClipAnimator", "playOnStart": false, "clips": [
        {"name": "peek", "additive": true, "keys": [{"time": 0, "position": [0, 0, 0]},
          {"time": 0.5, "position": [0, 2, 0]}, {"time": 1, "position": [0, 0, 0]}]},
        {"name": "idle", "loop": true, "additive": true, "keys": [{"time": 0, "scale": 1},
                                                                 {"time": 1, "scale": 1}]}]},
      {"kind": "StartAnimOnTouchMultiAnim", "PlayOnTouch": ["peek", "peek"],
       "PlayDefault": ["idle", "idle"], "MovetoPos": [[0, 0, 0], [-2, 0, 0]], "MoveSpeed": 8,
       "ResetPosition": 2}]})"));
  s.frame();
  GameObject& squirrel = s.object("squirrel");
  tapWhenIdle(s, "squirrel");
  s.seconds(0.5);
  EXPECT_NEAR(squirrel.position().y, 2.0f, 0.1f) << "up by the clip's height at its top";
  EXPECT_FLOAT_EQ(squirrel.position().x, -4.0f);

  tapWhenIdle(s, "squirrel");
  s.seconds(0.5);
  EXPECT_NEAR(squirrel.position().y, 2.0f, 0.1f) << "hopping while it walks";
  EXPECT_FLOAT_EQ(squirrel.position().x, -2.0f) << "walked to its place at its own speed";
  // Together with the half second before, this passes the end of the one-second clip, so nothing
  // of the hop is left in the position.
  s.seconds(0.6);
  EXPECT_EQ(squirrel.position(), glm::vec3(-2, 0, 0)) << "landed on its place";
}

TEST(TapStoryFigure, WhileATapClipPlaysTapsPassThroughToWhatIsBehind) {
  TestScene s;
  // The barn has the donkey's x and y and differs only in z, so both lie under the tapped point.
  // The first step keeps the donkey in place, since its move is (0, 0, 0).
  s.loadJson(
      storyScene(kThreeSteps, clipFigure("barn", R"({"kind": "StartAnimOnTouch"})", "[-4, 0, 5]")));
  s.frame();
  tapWhenIdle(s);
  ASSERT_FALSE(s.component<Collider>("donkey").enabled());
  s.tap(s.screenPointOf("donkey"));
  EXPECT_EQ(s.component<TapStoryFigure>("donkey").playPos(), 1);
  EXPECT_EQ(s.traced("sound", "barn sounds/barn.ogg"), 1);
  EXPECT_EQ(s.traced("anim", "barn hop"), 1);
}

TEST(TapStoryFigure, TwoFingersLiftingTogetherTakeOneStep) {
  TestScene s;
  s.loadJson(storyScene(kThreeSteps));
  s.frame();
  tapWhenIdle(s);
  // The first step must be over before the fingers go down, or the disabled collider would let
  // both touches through.
  ASSERT_TRUE(s.runUntil([&] { return s.component<Collider>("donkey").enabled(); }));
  const glm::vec2 p = s.screenPointOf("donkey");
  s.down(p, 1);
  s.down(p + glm::vec2(4, 4), 2);
  s.frames(2);
  // Both lifts are queued before the next frame runs, so they are handled in the same frame. If
  // each counted, the story would go on to step 3 and "jump" would replace "walk".
  s.up(1);
  s.up(2);
  s.frame();
  EXPECT_EQ(s.component<TapStoryFigure>("donkey").playPos(), 2);
  EXPECT_EQ(s.traced("anim", "donkey walk"), 1);
  EXPECT_EQ(s.traced("anim", "donkey jump"), 0) << "the walk is not cut off";
}

TEST(TapStoryFigure, TwoQuickStoriesLeaveTwoResets) {
  TestScene s;
  // With a ResetPosition of 1 each tap is a whole story. The second tap comes once the half-second
  // wave is over, well inside the 3 s timer, so two resets are pending together and neither
  // replaces the other.
  s.loadJson(storyScene(R"("PlayOnTouch": ["wave"], "PlayDefault": ["idle"],
                           "ResetPosition": 1, "ResetTimer": 3, "ResetPos": [4, -3, 0])"));
  s.frame();
  tapWhenIdle(s);
  tapWhenIdle(s);
  ASSERT_EQ(s.traced("anim", "donkey wave"), 2);
  int jumps = 0;
  GameObject& donkey = s.object("donkey");
  for (int i = 0; i < 5 * 60; ++i) {
    s.frame();
    // This counts frames, not resets. A total of 2 therefore also shows that the figure stays on
    // the reset point for a single frame each time before it walks off.
    if (donkey.position() == glm::vec3(4, -3, 0)) ++jumps;
  }
  // Two waves come from the taps and two from the resets.
  EXPECT_EQ(s.traced("anim", "donkey wave"), 4) << "each reset plays the first tap clip";
  EXPECT_EQ(jumps, 2);
}

TEST(TapStoryFigure, MissingListEntriesReadAsEmpty) {
  TestScene s;
  s.loadJson(storyScene(R"("PlayOnTouch": ["wave", "walk"], "PlayDefault": ["idle", "idle1",
                           "idle2"], "ResetPos": [4, -3, 0])"));
  s.frame();
  auto& story = s.component<TapStoryFigure>("donkey");
  tapWhenIdle(s);
  tapWhenIdle(s);
  EXPECT_EQ(story.targetPos(), glm::vec3(-4, 0, 0)) << "no places: the figure stays";
  tapWhenIdle(s);  // the third step has no tap clip: nothing happens
  s.seconds(1);
  // The count stays at 2 and no third sound is traced, so a step without a tap clip is refused as
  // a whole, not merely played silently.
  EXPECT_EQ(story.playPos(), 2);
  EXPECT_EQ(s.traced("sound", "donkey sounds/donkey.ogg"), 2);
  EXPECT_FALSE(story.isScheduled("ResetImagePos"));
}

struct StoryLength {
  float resetPosition;
  int taps;  // taps that end the story
};
// GoogleTest finds this overload by the argument's type and uses it to describe the parameter.
// Without it a plain struct is shown as raw bytes.
void PrintTo(const StoryLength& c, std::ostream* os) { *os << "ResetPosition " << c.resetPosition; }

class StoryLengths : public ::testing::TestWithParam<StoryLength> {};

// The story ends at the first tap whose count is at least ResetPosition. For 2.5, two taps fall
// short and the third ends it. For 0 or -2 the count already reaches the value at the start, yet
// the end still waits for the first tap.
TEST_P(StoryLengths, TheStoryEndsAfterTheTapThatReachesTheCount) {
  TestScene s;
  s.loadJson(storyScene(std::string(kThreeSteps) +
                        ", \"ResetPosition\": " + std::to_string(GetParam().resetPosition)));
  // Idle frames before any tap give a ResetPosition of 0 or less the chance to end the story too
  // early, which the next check would catch.
  s.frames(3);
  auto& story = s.component<TapStoryFigure>("donkey");
  EXPECT_FALSE(story.isScheduled("ResetImagePos")) << "no story ends before a tap";
  for (int tap = 1; tap <= GetParam().taps; ++tap) {
    EXPECT_FALSE(story.isScheduled("ResetImagePos")) << "before tap " << tap;
    tapWhenIdle(s);
    // One more update after the tap lets the figure compare its count with ResetPosition before
    // the schedule is read.
    s.frame();
  }
  EXPECT_TRUE(story.isScheduled("ResetImagePos"));
  EXPECT_EQ(story.playPos(), 0);
}

// No case needs more than three taps, because kThreeSteps has three tap clips and a step without
// one does not advance the count.
INSTANTIATE_TEST_SUITE_P(Cases, StoryLengths,
                         ::testing::Values(StoryLength{3, 3}, StoryLength{2.5f, 3},
                                           StoryLength{1, 1}, StoryLength{0.5f, 1},
                                           StoryLength{0, 1}, StoryLength{-2, 1}));

}  // namespace
}  // namespace pb::test
