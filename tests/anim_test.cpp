/*
 * Checks sprite, clip, bone and particle animation by stepping small JSON scenes frame by frame
 * and reading back the picture, pose or particles that result. A typical test loads a scene, runs
 * a frame so that components start, then calls the component directly and counts time in frames:
 * two frames of 0.25 s are half a second. Trace lines show how often a clip was started or an
 * error logged. Scene texts are shared, but each test builds its own scene from them.
 */
#include <gtest/gtest.h>

#include "platform/anim/bone_animator.h"
#include "platform/anim/clip_animator.h"
#include "platform/anim/particle_effect.h"
#include "platform/anim/sprite_animator.h"
#include "platform/render/sprite_renderer.h"
#include "scene_fixture.h"
#include "scene_objects/clip_tap_figure.h"

namespace pb::test {
namespace {

// A cow with a three-frame once-clip at 10 fps (0.3 s) and a looping idle.
const char* kCow = R"({"objects": [{"name": "Cow", "components": [
  {"kind": "SpriteRenderer", "picture": "🐄"},
  {"kind": "SpriteAnimator", "defaultClip": "moo", "playOnStart": false, "clips": [
    {"name": "idle", "fps": 2, "loop": true, "frames": ["🐄", {"offset": [0, 4]}]},
    {"name": "moo", "fps": 10, "frames": ["🐮", {"picture": "🐄", "scale": 1.2}, "🐂"]}]}]}]})";

// With playOnStart off, the renderer shows its own picture until playDefault puts up the clip's
// first frame, within the call and without waiting for a frame to run.
TEST(SpriteAnimator, OnceClipPlaysItsLengthAndKeepsTheLastFrame) {
  TestScene s({.dt = 0.05});
  s.loadJson(kCow);
  s.frame();
  auto& anim = s.component<SpriteAnimator>("Cow");
  auto& sprite = s.component<SpriteRenderer>("Cow");
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_EQ(sprite.shownPicture(), "🐄");

  anim.playDefault();
  EXPECT_TRUE(anim.isPlaying());
  EXPECT_EQ(sprite.shownPicture(), "🐮");
  EXPECT_EQ(s.traced("anim", "Cow moo"), 1);

  s.frames(2);  // 0.1 s in: second frame
  // At 10 fps a picture lasts 0.1 s, so 0.1 s gives index 1 and 0.25 s below gives index 2.
  EXPECT_EQ(anim.currentFrame(), 1);
  EXPECT_FLOAT_EQ(sprite.frameScale().x, 1.2f);
  s.frames(3);  // 0.25 s
  EXPECT_TRUE(anim.isPlaying());
  EXPECT_EQ(sprite.shownPicture(), "🐂");
  s.frame();  // 0.3 s: over
  EXPECT_FALSE(anim.isPlaying());
  s.frames(10);
  EXPECT_EQ(sprite.shownPicture(), "🐂");
  EXPECT_EQ(s.traced("anim"), 1);
}

TEST(SpriteAnimator, LoopClipWrapsAndPlayRestarts) {
  TestScene s({.dt = 0.25});
  s.loadJson(kCow);
  s.frame();
  auto& anim = s.component<SpriteAnimator>("Cow");
  anim.play("idle");
  std::vector<int> seen;
  for (int i = 0; i < 6; ++i) {
    // Sampled before the step, so entry i belongs to i * 0.25 s. At 2 fps a picture lasts 0.5 s:
    // entry 3 is 0.75 s, index 1, and entry 4 is 1 s, wrapped to index 0.
    seen.push_back(anim.currentFrame());
    s.frame();
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 0, 0}));
  EXPECT_TRUE(anim.isPlaying());
  // The clip is now 1.5 s in and shows index 1, so index 0 afterwards comes from a restart, which
  // is also traced as a second start.
  anim.play("idle");
  EXPECT_EQ(anim.currentFrame(), 0);
  EXPECT_EQ(s.traced("anim", "Cow idle"), 2);
  anim.play("nonexistent");
  EXPECT_EQ(anim.currentClip()->name, "idle");
  anim.stop();
  EXPECT_FALSE(anim.isPlaying());
}

// Neither playOnStart nor defaultClip is given, so this pins the defaults: the animator starts by
// itself and picks its one clip.
TEST(SpriteAnimator, PlayOnStartStartsTheDefaultClip) {
  TestScene s;
  s.loadJson(R"({"objects": [{"name": "Hen", "components": [
    {"kind": "SpriteRenderer", "picture": "🐔"},
    {"kind": "SpriteAnimator", "clips": [{"name": "peck", "loop": true, "frames": ["🐔"]}]}]}]})");
  s.frame();
  EXPECT_TRUE(s.component<SpriteAnimator>("Hen").isPlaying());
  EXPECT_EQ(s.traced("anim", "Hen peck"), 1);
}

TEST(SpriteAnimator, BadClipIsASceneError) {
  TestScene s;
  EXPECT_THROW(s.loadJson(R"({"objects": [{"name": "Hen", "components": [
    {"kind": "SpriteAnimator", "clips": [{"name": "peck", "fps": 0, "frames": ["🐔"]}]}]}]})"),
               SceneError);
}

const char* kDoor = R"({"objects": [{"name": "Door", "position": [5, 0, 0], "components": [
  {"kind": "ClipAnimator", "playOnStart": false, "clips": [
    {"name": "open", "keys": [{"time": 0, "rotation": [0, 0, 0], "scale": 1},
                              {"time": 1, "rotation": [0, 0, 90], "scale": 2}]},
    {"name": "hop", "additive": true, "loop": true,
     "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 0.5, "position": [0, 10, 0]},
              {"time": 1, "position": [0, 0, 0]}]}]}]}]})";

TEST(ClipAnimator, OnceClipInterpolatesThenHoldsItsLastKey) {
  TestScene s({.dt = 0.25});
  s.loadJson(kDoor);
  s.frame();
  auto& anim = s.component<ClipAnimator>("Door");
  auto& door = s.object("Door");
  anim.play("open");
  s.frames(2);  // 0.5 s
  // Halfway between the keys at 0 s and 1 s: 1 + 0.5 * (2 - 1) = 1.5 in scale, and half of 90
  // degrees in rotation.
  EXPECT_NEAR(door.localScale().x, 1.5f, 1e-5);
  EXPECT_NEAR(glm::degrees(glm::eulerAngles(door.localRotation()).z), 45.0f, 1e-3);
  EXPECT_TRUE(anim.isPlaying());
  s.frames(3);
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_NEAR(door.localScale().y, 2.0f, 1e-5);
  // Once finished the clip lets the object go.
  door.setLocalScale(glm::vec3(3.0f));
  // A clip still writing its pose would put the scale back to 2 in this frame.
  s.frame();
  EXPECT_FLOAT_EQ(door.localScale().x, 3.0f);
  EXPECT_EQ(s.traced("anim", "Door open"), 1);
}

TEST(ClipAnimator, AdditiveClipMovesRelativeToWhereTheObjectIs) {
  TestScene s({.dt = 0.25});
  s.loadJson(kDoor);
  s.frame();
  auto& anim = s.component<ClipAnimator>("Door");
  auto& door = s.object("Door");
  anim.play("hop");
  s.frames(2);  // top of the hop
  EXPECT_NEAR(door.localPosition().y, 10.0f, 1e-4);
  door.setLocalPosition(door.localPosition() + glm::vec3(3, 0, 0));  // something walks it
  s.frames(2);                                                       // back down
  // The door began at x = 5 and was walked by 3, giving 8. The hop keys have x = 0 throughout, so
  // a clip writing them as they stand would pull the door there.
  EXPECT_NEAR(door.localPosition().x, 8.0f, 1e-4);
  EXPECT_NEAR(door.localPosition().y, 0.0f, 1e-4);
  EXPECT_TRUE(anim.isPlaying());
  anim.stopAll();
  EXPECT_FALSE(anim.isPlaying());
}

TEST(ClipAnimator, AClipNameUnknownWhenTheSceneWasReadIsLoggedOncePerName) {
  // The animator comes after loading, so the loader could not check the
  // figure's clip names; the figure asks for its idle clip every frame.
  TestScene s;
  s.loadJson(R"({"objects": [{"name": "Hen", "components": [
    {"kind": "StartAnimOnTouch", "playDefault": "idle"}]}]})");
  s.object("Hen").add<ClipAnimator>();
  s.seconds(1.0);
  EXPECT_EQ(s.traced("log", "error clip animator on Hen has no clip idle"), 1);
  s.component<ClipAnimator>("Hen").play("cluck");
  s.component<ClipAnimator>("Hen").play("cluck");
  // One line for idle and one for cluck, the second call for cluck adding none.
  EXPECT_EQ(s.traced("log"), 2);
}

TEST(ParticleEffect, PuffLastsItsDurationAndRepeatsExactly) {
  TestScene s({.dt = 0.1});
  s.loadJson(R"({"objects": [{"name": "Cow", "children": [{"name": "dust", "components": [
    {"kind": "ParticleEffect", "duration": 0.5, "count": 5}]}]}]})");
  s.frame();
  auto& dust = s.component<ParticleEffect>("Cow/dust");
  EXPECT_FALSE(dust.isPlaying()) << "the engine's start moment must not puff";
  dust.start();
  s.frames(2);
  auto first = dust.particles();
  ASSERT_EQ(first.size(), 5u);
  EXPECT_TRUE(dust.isPlaying());
  s.frames(3);
  EXPECT_FALSE(dust.isPlaying());
  EXPECT_TRUE(dust.particles().empty());

  // A second scene with the same description and steps must yield the same particles, compared
  // exactly and without a tolerance, so their positions may not depend on anything that differs
  // between scenes.
  TestScene again({.dt = 0.1});
  again.loadJson(R"({"objects": [{"name": "Cow", "children": [{"name": "dust", "components": [
    {"kind": "ParticleEffect", "duration": 0.5, "count": 5}]}]}]})");
  again.frame();
  again.component<ParticleEffect>("Cow/dust").start();
  again.frames(2);
  auto second = again.component<ParticleEffect>("Cow/dust").particles();
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].position, second[i].position);
}

// A boat whose sail sways (a 2 s loop) and whose hull dips once (1 s).
const char* kBoat = R"({"objects": [{"name": "Boat", "components": [
  {"kind": "BoneAnimator", "defaultClip": "sail", "clips": [
    {"name": "sail", "loop": true, "parts": [
      {"part": "Hull/Sail", "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [0, 0, 10]},
                                     {"time": 2, "rotation": [0, 0, 0]}]}]},
    {"name": "dip", "parts": [
      {"part": "Hull", "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, -4, 0], "scale": 2}]}]}]}],
  "children": [{"name": "Hull", "children": [{"name": "Sail"}]}]}]})";

// The angles come in radians, and the sail's keys turn it about z alone, so this one angle stands
// for its whole pose.
float sailAngle(TestScene& s) {
  return glm::degrees(glm::eulerAngles(s.object("Boat/Hull/Sail").localRotation()).z);
}

TEST(BoneAnimator, ClipsKeyTheirPartsLoopedOrOnceAtTheirOwnSpeed) {
  TestScene s({.dt = 0.25});
  s.loadJson(kBoat);
  auto& anim = s.component<BoneAnimator>("Boat");
  s.frames(2);  // the loop started by itself: half a second in
  EXPECT_TRUE(anim.isPlaying("sail"));
  EXPECT_EQ(s.traced("anim", "Boat sail"), 1);
  EXPECT_NEAR(sailAngle(s), 5.0f, 1e-3f);

  anim.setSpeed("sail", 2.0f);  // changed while it plays: no jump, faster from here on
  s.frame();
  // One step now counts double: 0.5 + 0.25 * 2 = 1.0. Had the new speed also applied to the time
  // already played, this would read 1.5.
  EXPECT_NEAR(anim.clipTime(), 1.0, 1e-9);
  s.frames(3);  // 2.5 s into a 2 s loop
  // 2.5 s wraps to 0.5 s, halfway from 0 to 10 degrees.
  EXPECT_NEAR(sailAngle(s), 5.0f, 1e-3f);
  EXPECT_FLOAT_EQ(anim.speed("sail"), 2.0f);
  EXPECT_FLOAT_EQ(anim.speed("dip"), 1.0f);

  anim.play("dip");  // stops the sail where it is
  EXPECT_FALSE(anim.isPlaying("sail"));
  s.frames(2);
  EXPECT_EQ(s.object("Boat/Hull").localPosition(), glm::vec3(0, -2, 0));
  s.frames(4);
  EXPECT_FALSE(anim.isPlaying()) << "a once-clip ends";
  EXPECT_EQ(s.object("Boat/Hull").localPosition(), glm::vec3(0, -4, 0));
  EXPECT_EQ(s.object("Boat/Hull").localScale(), glm::vec3(2));
  EXPECT_NEAR(sailAngle(s), 5.0f, 1e-3f) << "the sail kept its pose";

  // Playing sail again takes it from its first key and not from the pose it was left in: the angle
  // goes from 5 to 0, and the two frames after stopAll do not move it.
  anim.play("sail");
  anim.stopAll();
  s.frames(2);
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_NEAR(sailAngle(s), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace pb::test
