// How long the game can go without a frame: what a window at rest sleeps.
#include <gtest/gtest.h>

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "scene_fixture.h"

namespace pb::test {

// A figure with a per-frame step of its own that says nothing about it, and
// a timer that rings through a scheduled call.
class Wobbler : public Component {
 public:
  void update() override { gameObject().setLocalPosition({float(engine().clock().time), 0, 0}); }
};
PB_COMPONENT(Wobbler) {}

class Alarm : public Component {
 public:
  void start() override { schedule("Ring", 2.0); }
  void Ring() {}
};
PB_COMPONENT(Alarm) { c.op("Ring", &Alarm::Ring); }

namespace {

constexpr double kNever = Component::kNoChangeDue;

std::string scene(const std::string& components) {
  return R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
    "components": [{"kind": "Camera", "orthographicSize": 300}, {"kind": "GestureRecognizer"}]},
    {"name": "Thing", "components": [)" +
         components + "]}]}";
}

TEST(NextChange, EachPartOfTheGameSaysWhenItChangesNext) {
  struct Case {
    const char* what;
    std::string components;
    double expected;  // seconds after the second frame
  };
  const Case cases[] = {
      {"a still picture", R"({"kind": "SpriteRenderer", "picture": "🐄"})", kNever},
      {"a clip at 12 frames a second, 2 frames in",
       R"({"kind": "SpriteRenderer", "picture": "🐄"}, {"kind": "SpriteAnimator", "clips": [
         {"name": "idle", "fps": 12, "loop": true, "frames": ["🐄", "🐮"]}]})",
       1.0 / 12 - 1.0 / 60},
      {"a once-clip on its last frame",
       R"({"kind": "SpriteAnimator", "clips": [{"name": "moo", "fps": 100, "frames": ["🐄", "🐮"]}]})",
       kNever},
      {"a keyframed idle clip",
       R"({"kind": "ClipAnimator", "clips": [{"name": "bob", "loop": true,
         "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 5, 0]}]}]})",
       0.0},
      {"a step of its own", R"({"kind": "Wobbler"})", 0.0},
      {"a call due in 2 s", R"({"kind": "Alarm"})", 2.0 - 1.0 / 60},
  };
  for (const Case& c : cases) {
    TestScene s;
    s.loadJson(scene(c.components));
    s.frames(2);
    if (c.expected == kNever)
      EXPECT_EQ(s.engine().nextChangeIn(), kNever) << c.what;
    else
      EXPECT_NEAR(s.engine().nextChangeIn(), c.expected, 1e-6) << c.what;
  }
}

TEST(NextChange, ATouchOrAStartNeedsTheNextFrame) {
  TestScene s;
  s.loadJson(scene(R"({"kind": "SpriteRenderer", "picture": "🐄"})"));
  EXPECT_EQ(s.engine().nextChangeIn(), 0.0) << "components start in the first frame";
  s.frame();
  EXPECT_EQ(s.engine().nextChangeIn(), kNever);
  s.down({100, 100});
  s.frame();
  EXPECT_EQ(s.engine().nextChangeIn(), 0.0) << "a finger is down";
  s.up();
  s.frame();
  s.frame();
  EXPECT_EQ(s.engine().nextChangeIn(), kNever);
}

// The menu at rest sleeps; a drag glides, and once the glide has died
// away (or sprung back) it sleeps again.
TEST(NextChange, TheMenuRestsAfterAGlide) {
  TestScene s;
  s.load("mainmenu");
  s.frames(3);
  EXPECT_EQ(s.engine().nextChangeIn(), kNever);
  s.drag({900, 360}, {600, 360}, 5);
  EXPECT_EQ(s.engine().nextChangeIn(), 0.0) << "gliding";
  EXPECT_TRUE(s.runUntil([&] { return s.engine().nextChangeIn() == kNever; }, 600));
}

}  // namespace
}  // namespace pb::test
