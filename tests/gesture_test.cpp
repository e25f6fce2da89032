// The gesture recognizer with scripted fingers, the hub's subscriptions, and
// the shared hit-test and polling helpers that tap reactions are built on.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/class_registry.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/gesture_recognizer.h"
#include "platform/input/hit_test.h"
#include "platform/physics/box_collider.h"
#include "scene_fixture.h"

namespace pb {

// Writes down every gesture event it receives, one short line each.
class GestureLog : public Component {
 public:
  void onEnable() override {
    // One statement ties all seven hub events to their handlers, and the single withdraw() in
    // onDisable takes them all back.
    gestures_.listen(&GestureHub::multiTap, &GestureLog::OnTap)
        .listen(&GestureHub::shortTap, &GestureLog::OnShortTap)
        .listen(&GestureHub::doubleTap, &GestureLog::OnDoubleTap)
        .listen(&GestureHub::touchDown, &GestureLog::OnDown)
        .listen(&GestureHub::drag, &GestureLog::OnDrag)
        .listen(&GestureHub::charging, &GestureLog::OnCharging)
        .listen(&GestureHub::chargeEnd, &GestureLog::OnChargeEnd);
  }
  void onDisable() override { gestures_.withdraw(); }
  void OnTap(const TapEvent& e) {
    // The tap's number in its series is part of the word, so count("tap1") does not see the second
    // tap of a double tap.
    add("tap" + std::to_string(e.tapCount));
    order().push_back(gameObject().name());
  }
  // One list shared by every log, which shows the order between components. It outlives scenes and
  // tests, so a test that compares it must clear it first.
  static std::vector<std::string>& order() {
    static std::vector<std::string> o;
    return o;
  }
  void OnShortTap(glm::vec2) { add("short"); }
  void OnDoubleTap(glm::vec2) { add("double"); }
  void OnDown(glm::vec2) { add("down"); }
  void OnDrag(const DragEvent& e) {
    // The word keeps the drag's place among the other events, while the whole event is stored for
    // checks on its numbers.
    add("drag");
    drags.push_back(e);
  }
  void OnCharging(const ChargeEvent& e) {
    add("charging");
    charges.push_back(e.charge);
  }
  void OnChargeEnd(const ChargeEvent&) { add("charge-end"); }

  std::string joined() const {
    std::string out;
    for (auto& e : events) out += (out.empty() ? "" : " ") + e;
    return out;
  }
  // Counts exact matches: "charging" does not include "charge-end".
  int count(const std::string& kind) const {
    return static_cast<int>(std::count(events.begin(), events.end(), kind));
  }

  std::vector<std::string> events;
  std::vector<DragEvent> drags;
  std::vector<float> charges;

 private:
  void add(std::string e) { events.push_back(std::move(e)); }
  GestureSubscription gestures_{*this};
};
// Registers the class under its name, so that scene JSON can ask for it as a "kind". The empty
// body means it offers no fields to set.
PB_COMPONENT(GestureLog) {}

// A tap reaction of the usual shape: on a multi-tap or a touch-down (as
// chosen) whose body hit is its own object, it counts; `order` records the
// reactions of all of them.
class TapTarget : public Component {
 public:
  bool onDown = false;
  void start() override { me = &gameObject(); }
  void onEnable() override {
    gestures(engine()).multiTap.subscribe(*this, &TapTarget::OnTap);
    // The flag is read when the component is enabled; changing it later has no effect until the
    // next enabling.
    if (onDown) gestures(engine()).touchDown.subscribe(*this, &TapTarget::OnDown);
  }
  void onDisable() override {
    // Both handlers are withdrawn whatever onDown says, so a flag changed in the meantime cannot
    // leave a subscription behind.
    gestures(engine()).multiTap.withdraw(*this, &TapTarget::OnTap);
    gestures(engine()).touchDown.withdraw(*this, &TapTarget::OnDown);
  }
  void OnTap(const TapEvent& e) { check(e.position); }
  void OnDown(glm::vec2 p) { check(p); }
  void check(glm::vec2 p) {
    // The body variant answers with the rigid body's object when a child's collider is hit, so a
    // target on that child does not react.
    if (hitTestBody(engine(), p) == me) {
      ++hits;
      order().push_back(gameObject().name());
    }
  }
  static std::vector<std::string>& order() {
    static std::vector<std::string> o;
    return o;
  }
  int hits = 0;
  ObjectRef me;
};
// Opens onDown to scene JSON; the Animal in the hit-test scene sets it this way.
PB_COMPONENT(TapTarget) { c.field("onDown", &TapTarget::onDown); }

// The polling form: counts its touches in every frame.
class PollTarget : public Component {
 public:
  void update() override {
    // The callback is empty because only the returned number matters. It is added, not set, so two
    // touches in one frame count as two.
    hits += forEachTouchOn(engine(), &gameObject(), [](const Touch&) {});
  }
  int hits = 0;
};
PB_COMPONENT(PollTarget) {}

namespace {

using test::sceneWithCamera;
using test::TestScene;

const glm::vec2 kCentre{640, 360};

class Gestures : public ::testing::Test {
 protected:
  Gestures() {
    s.loadJson(sceneWithCamera(R"({"name": "Log", "components": [{"kind": "GestureLog"}]})"));
    // One frame runs before any finger lands, so the scene is up and running when a test begins.
    s.frame();
  }
  GestureLog& log() { return s.component<GestureLog>("Log"); }
  TestScene s;
};

TEST_F(Gestures, QuickTapRaisesDownTapAndShortTap) {
  s.tap(kCentre);
  EXPECT_EQ(log().joined(), "down tap1 short");
}

TEST_F(Gestures, SlowTapIsATapButNotShortAndNoTapOnceItCharged) {
  // The defaults: short taps up to 0.3 s, charging from 0.4 s.
  s.hold(kCentre, 0.35);
  // 0.35 s falls between the two limits: too long for a short tap, too brief to charge, which
  // leaves the plain tap.
  EXPECT_EQ(log().joined(), "down tap1");
  log().events.clear();
  s.hold(kCentre, 1.0);  // past the tap time of 0.8 s
  EXPECT_EQ(log().count("tap1"), 0);
  // The hold passed the charge start, so lifting closes the charge once and no tap is raised.
  EXPECT_EQ(log().count("charge-end"), 1);
}

TEST_F(Gestures, TwoQuickTapsMakeADoubleTapAndASeries) {
  s.doubleTap(kCentre);
  // The double tap comes on top of the second tap's own events, after them, and replaces none.
  EXPECT_EQ(log().joined(), "down tap1 short down tap2 short double");
  log().events.clear();
  s.seconds(0.5);  // longer than the double-tap interval
  s.tap(kCentre);
  // The pause ended the series: counting starts again at tap1 instead of going on to tap3.
  EXPECT_EQ(log().joined(), "down tap1 short");
}

TEST_F(Gestures, TapsFarApartAreNoDoubleTap) {
  s.tap(kCentre);
  // The second tap follows quickly but 200 px away, so distance alone must rule out the double
  // tap.
  s.tap(kCentre + glm::vec2(200, 0));
  EXPECT_EQ(log().count("double"), 0);
}

TEST_F(Gestures, DragDeltasAddUpToTheMovementOncePerFrame) {
  s.drag({100, 300}, {400, 360}, 10);  // 30 px per frame: past the tap travel at once
  // Ten moves give ten events: the first is not swallowed by the travel threshold, and lifting
  // adds none.
  ASSERT_EQ(log().drags.size(), 10u);
  glm::vec2 sum(0.0f);
  for (auto& d : log().drags) sum += d.delta;
  EXPECT_FLOAT_EQ(sum.x, 300.0f);
  EXPECT_FLOAT_EQ(sum.y, 60.0f);
  EXPECT_EQ(log().drags.back().position, glm::vec2(400, 360));
  EXPECT_FLOAT_EQ(log().drags[4].delta.x, 30.0f);
  EXPECT_EQ(log().count("tap1"), 0) << "a drag is no tap";
}

TEST_F(Gestures, SmallMovesAreNoDragAndAStillFingerRaisesNoDrag) {
  s.down({100, 100});
  s.frame();
  s.move({110, 100});  // within the tap travel
  s.frame();
  EXPECT_TRUE(log().drags.empty());
  s.move({200, 100});
  s.frame();
  s.frames(30);  // held still: no drag events
  ASSERT_EQ(log().drags.size(), 1u);
  // The delta counts from the landing point, 200 - 100 = 100, not from the small move to 110. The
  // distance held back by the threshold is therefore not lost.
  EXPECT_EQ(log().drags[0].delta, glm::vec2(100, 0));
  s.move({230, 100});
  s.frame();
  ASSERT_EQ(log().drags.size(), 2u);
  EXPECT_EQ(log().drags[1].delta, glm::vec2(30, 0)) << "counted from the previous drag event";
  s.up();
  s.frame();
  EXPECT_EQ(log().drags.size(), 2u) << "lifting without moving adds no drag event";
}

// A finger that rests long enough to charge, or a slow frame rate that makes
// every press old before it has moved far, still drags once it moves on.
struct RestCase {
  const char* name;
  double dt;       // frame time
  int restFrames;  // frames held still after landing
  int moveFrames;  // frames of movement, 10 px each
};

TEST(GestureRests, AFingerThatRestsThenMovesDragsAndItsChargeEnds) {
  // 40 frames of 1/60 s are about 0.67 s, past the charge start of 0.4 s. At 0.2 s a frame that
  // start is only two frames away, so a press ages quickly while it moves in steps of 10 px.
  for (RestCase c :
       {RestCase{"rest past the charge start", 1.0 / 60.0, 40, 20},
        RestCase{"slow frames", 0.2, 0, 10}, RestCase{"slow frames after a rest", 0.2, 3, 10}}) {
    test::SceneOptions o;
    o.dt = c.dt;
    TestScene s(o);
    s.loadJson(sceneWithCamera(R"({"name": "Log", "components": [{"kind": "GestureLog"}]})"));
    s.frame();
    auto& log = s.component<GestureLog>("Log");
    s.down({100, 300});
    // The extra frame is the one in which the finger lands.
    s.frames(1 + c.restFrames);
    for (int i = 1; i <= c.moveFrames; ++i) {
      s.move({100.0f + 10.0f * i, 300});
      s.frame();
    }
    s.up();
    s.frame();
    glm::vec2 sum(0.0f);
    for (auto& d : log.drags) sum += d.delta;
    EXPECT_FLOAT_EQ(sum.x, 10.0f * c.moveFrames) << c.name;
    // Two events may be missing because the first 10 px steps can stay within the tap travel.
    // Their distance is included in the first drag, which is why the sum above must still be
    // complete.
    EXPECT_GE(log.drags.size(), static_cast<size_t>(c.moveFrames - 2)) << c.name;
    EXPECT_EQ(log.count("tap1"), 0) << c.name;
    // A charge, if one began, ends as the drag begins, and none follows it.
    auto firstDrag = std::find(log.events.begin(), log.events.end(), "drag");
    // This has to stop the test, since the lines below step back from this position and read
    // there.
    ASSERT_NE(firstDrag, log.events.end()) << c.name;
    const bool charged = log.count("charging") > 0;
    EXPECT_EQ(log.count("charge-end"), charged ? 1 : 0) << c.name;
    if (charged) {
      EXPECT_EQ(*(firstDrag - 1), "charge-end") << c.name;
    }
    EXPECT_EQ(std::count(firstDrag, log.events.end(), "charging"), 0) << c.name;
  }
}

TEST_F(Gestures, TwoFingersDoNotDrag) {
  s.down({100, 100}, 0);
  s.down({600, 100}, 1);
  s.frame();
  s.move({300, 100}, 0);
  // 200 px would be far past the tap travel for a single finger; the second one, still down, is
  // what prevents the drag.
  s.frame();
  EXPECT_TRUE(log().drags.empty());
}

TEST_F(Gestures, ChargingEveryFrameWhileHeldThenChargeEnd) {
  // The recognizer belongs to this test's own scene, so changing its settings here does not reach
  // other tests.
  auto& r = s.component<GestureRecognizer>("Gestures");
  r.chargeStart = 0.5f;
  r.chargeRate = 2.0f;
  s.down(kCentre);
  s.seconds(1.0);  // 60 frames: the first lands at t=0, charging from 0.5 s on
  // The frames run at 0, 1/60, ... 59/60 s, and 0.5 s is reached at frame 30, so frames 30 to 59
  // charge: 30 events.
  EXPECT_EQ(log().count("charging"), 30);
  EXPECT_FLOAT_EQ(log().charges.front(), 0.0f);
  EXPECT_NEAR(log().charges.back(), (59.0f / 60.0f - 0.5f) * 2.0f, 1e-4f);
  s.seconds(1.0);
  // After two seconds the rate alone would give nearly 3, so this shows that the charge stops at
  // 1.
  EXPECT_FLOAT_EQ(log().charges.back(), 1.0f);
  s.up();
  s.frame();
  EXPECT_EQ(log().events.back(), "charge-end");
  EXPECT_EQ(log().count("tap1"), 0) << "held past the tap time";
}

TEST_F(Gestures, ThresholdsAreSceneSettings) {
  s.loadJson(sceneWithCamera(R"({"name": "Log", "components": [{"kind": "GestureLog"}]})"));
  s.loadJson(R"({"objects": [
    {"name": "Gestures", "components": [{"kind": "GestureRecognizer", "shortTapTime": 0.5, "tapTravel": 5}]},
    {"name": "Log", "components": [{"kind": "GestureLog"}]}]})");
  // 0.4 s is over the default limit of 0.3 s but within the 0.5 s set in this scene.
  s.hold(kCentre, 0.4);
  EXPECT_EQ(log().joined(), "down tap1 short");
  // 8 px exceeds the travel of 5 set here. By default it would be no drag, as even 10 px is not.
  s.drag({100, 100}, {108, 100}, 1);
  EXPECT_EQ(log().drags.size(), 1u);
}

// Subscriptions.

class Hub : public ::testing::Test {
 protected:
  // Two equal logs, so that one can be switched off while the other shows that the events are
  // still sent.
  Hub() {
    s.loadJson(sceneWithCamera(R"({"name": "A", "components": [{"kind": "GestureLog"}]},
                                  {"name": "B", "components": [{"kind": "GestureLog"}]})"));
    s.frame();
  }
  TestScene s;
};

TEST_F(Hub, DisabledComponentsGetNothingAndReenablingNeverDoubles) {
  auto& a = s.component<GestureLog>("A");
  a.setEnabled(false);
  s.tap(kCentre);
  EXPECT_TRUE(a.events.empty());
  a.setEnabled(true);
  a.onEnable();  // even a second subscription of the same handler is ignored
  s.tap(kCentre);
  // It says tap2 because the recognizer went on counting while this log was off. The single "down"
  // shows that the repeated subscription did not double the handler.
  EXPECT_EQ(a.joined(), "down tap2 short double");
  s.object("A").setActive(false);
  s.tap({10, 10});
  // This log was listening for just the second of the three taps; the other one heard all three.
  EXPECT_EQ(a.count("down"), 1);
  EXPECT_EQ(s.component<GestureLog>("B").count("down"), 3);
}

// Withdraws itself, and subscribes a newcomer, while the event is dispatched.
class Fickle : public Component {
 public:
  void onEnable() override { gestures(engine()).multiTap.subscribe(*this, &Fickle::OnTap); }
  void onDisable() override { gestures(engine()).multiTap.withdraw(*this, &Fickle::OnTap); }
  // Both calls change the list of subscribers while it is being walked: one adds to it, the other
  // removes the very handler that is running.
  void OnTap(const TapEvent&) {
    ++taps;
    if (other) gestures(engine()).multiTap.subscribe(*other, &Fickle::OnTap);
    gestures(engine()).multiTap.withdraw(*this, &Fickle::OnTap);
  }
  // Not owned. While it is null, the handler merely withdraws itself.
  Fickle* other = nullptr;
  int taps = 0;
};
PB_COMPONENT(Fickle) {}

TEST_F(Hub, SubscribingAndWithdrawingDuringDispatchIsSafe) {
  auto& hub = gestures(s.engine());
  auto& first = s.object("A").add<Fickle>();
  auto& second = s.object("B").add<Fickle>();
  second.setEnabled(false);
  first.other = &second;
  second.setEnabled(true);  // subscribed after first
  // Calling the handler directly withdraws the subscription but leaves the component enabled, so
  // the first one can subscribe it again.
  second.onDisable();       // ...and gone again, to be added back by first
  s.tap(kCentre);
  EXPECT_EQ(first.taps, 1);
  EXPECT_EQ(second.taps, 0) << "a subscriber added during dispatch waits for the next event";
  EXPECT_FALSE(hub.multiTap.subscribed(first));
  s.tap(kCentre);
  EXPECT_EQ(first.taps, 1);
  // The subscription made during the first tap was kept and takes effect with the second.
  EXPECT_EQ(second.taps, 1);
}

TEST_F(Hub, DispatchFollowsSubscriptionOrder) {
  // The list is static and may still hold names from earlier tests.
  GestureLog::order().clear();
  s.component<GestureLog>("A").setEnabled(false);
  s.component<GestureLog>("A").setEnabled(true);  // now subscribed after B
  s.tap(kCentre);
  s.tap(kCentre);
  EXPECT_EQ(GestureLog::order(), (std::vector<std::string>{"B", "A", "B", "A"}));
}

// Hit tests as tap reactions use them.

class HitTests : public ::testing::Test {
 protected:
  // Animal has a rigid body but no collider of its own, and its child Head has a collider but no
  // body. A hit on the head must therefore be traced up to the animal.
  HitTests() {
    s.loadJson(sceneWithCamera(R"(
      {"name": "Near", "position": [0, 0, 1], "components": [{"kind": "BoxCollider", "size": [2, 2, 1]}, {"kind": "TapTarget"}]},
      {"name": "Far", "position": [0.5, 0, 3], "components": [{"kind": "BoxCollider", "size": [3, 3, 1]}, {"kind": "TapTarget"}]},
      {"name": "Animal", "position": [-5, 0, 2], "components": [{"kind": "Rigidbody", "isKinematic": true}, {"kind": "TapTarget", "onDown": true}],
       "children": [{"name": "Head", "position": [0, 1, 0], "components": [{"kind": "BoxCollider"}, {"kind": "TapTarget"}]}]},
      {"name": "Stone", "position": [5, 0, 2], "components": [{"kind": "BoxCollider", "size": [2, 2, 1]}, {"kind": "PollTarget"}]})"));
    s.frame();
  }
  int hits(const char* path) { return s.component<TapTarget>(path).hits; }
  // Lets tests aim in world units, without knowing how the camera maps them to pixels.
  glm::vec2 screenOf(glm::vec3 world) { return s.mainCamera().worldToScreenPoint(world); }
  TestScene s;
};

TEST_F(HitTests, OnlyTheNearerOfTwoOverlappingObjectsReacts) {
  // Near spans x from -1 to 1 and Far from -1 to 2, so x = 0 lies over both, while 1.7 below lies
  // over Far alone.
  s.tap(screenOf({0, 0, 0}));
  EXPECT_EQ(hits("Near"), 1);
  EXPECT_EQ(hits("Far"), 0);
  s.tap(screenOf({1.7f, 0, 0}));
  EXPECT_EQ(hits("Far"), 1);
}

TEST_F(HitTests, ABackgroundTapReachesNobody) {
  s.tap({5, 5});
  // Counts cannot be negative, so a sum of zero means that none of the four reacted.
  EXPECT_EQ(hits("Near") + hits("Far") + hits("Animal") + hits("Animal/Head"), 0);
  EXPECT_EQ(hitTestBody(s.engine(), {5, 5}), nullptr);
}

TEST_F(HitTests, AChildColliderOfARigidBodyIsTheBodyUnderTheBodyVariant) {
  glm::vec2 head = s.screenPointOf("Animal/Head");
  EXPECT_EQ(hitTestBody(s.engine(), head), &s.object("Animal"));
  EXPECT_EQ(hitTestCollider(s.engine(), head), &s.object("Animal/Head"));
  s.tap(head);
  // Head has a reaction too and its collider was hit, but the body test names Animal, so Head
  // stays at zero.
  EXPECT_EQ(hits("Animal/Head"), 0);
  // Subscribed to the multi-tap and the touch-down event: one tap, seen twice.
  EXPECT_EQ(hits("Animal"), 2);
}

TEST_F(HitTests, NoMainCameraMeansNoHit) {
  // The main camera is known by its tag. Clearing the tag leaves the camera in the scene but no
  // longer makes it the main one.
  s.mainCamera().gameObject().setTag("");
  EXPECT_EQ(hitTestBody(s.engine(), {640, 360}), nullptr);
  EXPECT_EQ(hitTest(s.engine(), {640, 360}, HitVariant::Body, "Nope"), nullptr);
}

TEST_F(HitTests, PollingCountsLandingAndMovingTouchesOnly) {
  auto& stone = s.component<PollTarget>("Stone");
  glm::vec2 p = s.screenPointOf("Stone");
  s.down(p);
  s.frames(5);  // lands, then held still
  EXPECT_EQ(stone.hits, 1);
  for (int i = 1; i <= 3; ++i) {
    s.move(p + glm::vec2(i, 0));
    s.frame();
  }
  // One landing and three moves of a pixel each, all still over the stone, make four.
  EXPECT_EQ(stone.hits, 4);
  s.up();
  s.frame();
  EXPECT_EQ(stone.hits, 4) << "a lifting finger does not count";
  s.down(p, 1);
  s.down(p + glm::vec2(3, 3), 2);
  s.frame();
  EXPECT_EQ(stone.hits, 6) << "two fingers landing in one frame count twice";
  s.down({5, 5}, 3);
  s.frame();
  // The new finger lands beside the stone, and the two still resting on it have not moved, so this
  // frame adds nothing.
  EXPECT_EQ(stone.hits, 6);
}

}  // namespace
}  // namespace pb
