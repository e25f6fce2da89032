// The engine's promises about object and component lifetimes within a frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/player.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/input_state.h"
#include "platform/core/routine.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/touch_tracker.h"
#include "platform/services/random.h"
#include "temp_dir.h"

namespace pb {

// Writes every moment it sees into a shared journal as "<object>.<moment>".
class Recorder : public Component {
 public:
  // One list for all recorders in the process, so the order of moments across objects can be
  // compared. It outlives each engine, so a test has to clear it before it loads a scene.
  static std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
  }
  std::string label;
  // Set from the scene as a path; the tests use it to see where a reference points after a copy or
  // a removal.
  ObjectRef buddy;
  // Counted per component, unlike the shared journal.
  int starts = 0;
  int updates = 0;
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void start() override {
    ++starts;
    note("start");
  }
  void update() override {
    ++updates;
    note("update");
  }
  void Ping() { note("ping"); }

 private:
  // Writes the object's bare name, not its path: the recorder on a/kid notes "kid.enable".
  void note(const char* what) { journal().push_back(gameObject().name() + "." + what); }
};

PB_COMPONENT(Recorder) {
  c.field("label", &Recorder::label);
  c.field("buddy", &Recorder::buddy);
  c.op("Ping", &Recorder::Ping);
}

// Throws in the moment its setting names, every time that moment comes.
class Thrower : public Component {
 public:
  // Compared as a whole with the text each moment passes to boom(), so a scene must spell the
  // moment exactly as it stands there.
  std::string where;
  int updates = 0;
  void onEnable() override {
    // Subscribes before the possible throw, so in the "enable" case the component fails with a
    // subscription already made.
    gestures(engine()).multiTap.subscribe(*this, &Thrower::OnTap);
    boom("enable");
  }
  void onDisable() override { gestures(engine()).multiTap.withdraw(*this, &Thrower::OnTap); }
  void start() override {
    boom("start");
    // The call is scheduled by name, which is why Boom is also registered as an operation below.
    if (where == "a scheduled call Boom") scheduleRepeating("Boom", 0.1, 0.1);
    if (where == "a routine") startRoutine(failLater());
  }
  void update() override {
    // Counted before the throw, so an update that fails is included.
    ++updates;
    boom("update");
  }
  void OnTap(const TapEvent&) { boom("a gesture handler"); }
  void Boom() { boom("a scheduled call Boom"); }
  // The throw comes after the first suspension: it leaves the routine when that is resumed in a
  // later frame, not while start() is running.
  Routine failLater() {
    co_await nextFrame();
    boom("a routine");
  }

 private:
  void boom(const char* moment) {
    if (where == moment) throw std::runtime_error("boom");
  }
};

PB_COMPONENT(Thrower) {
  c.field("where", &Thrower::where);
  c.op("Boom", &Thrower::Boom);
}

// Notes the taps it hears and the operation a button calls on it.
class TapNote : public Component {
 public:
  // Taps and clicks share one list, so their order within a frame can be checked.
  static std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
  }
  void onEnable() override { gestures(engine()).multiTap.subscribe(*this, &TapNote::OnTap); }
  void onDisable() override { gestures(engine()).multiTap.withdraw(*this, &TapNote::OnTap); }
  void OnTap(const TapEvent&) { journal().push_back("tap"); }
  void Clicked() { journal().push_back("click"); }
};

// The button's onClick entry in the scene names this operation as text.
PB_COMPONENT(TapNote) { c.op("Clicked", &TapNote::Clicked); }

namespace {

// The references are chosen for the tests below: b points into a's tree, so removing a must empty
// it, and egg points at its own child by a full path, which a copy has to turn towards its own
// yolk.
const char* kTwoObjects = R"({
  "objects": [
    { "name": "a", "components": [ { "kind": "Recorder" } ],
      "children": [ { "name": "kid", "components": [ { "kind": "Recorder" } ] } ] },
    { "name": "b", "components": [ { "kind": "Recorder", "buddy": "a/kid" } ] }
  ],
  "templates": [
    { "name": "egg", "components": [ { "kind": "Recorder", "buddy": "templates/egg/yolk" } ],
      "children": [ { "name": "yolk" } ] }
  ]
})";

// Each test gets a new engine with the two-object scene loaded; the enable moments of that load
// are already in the journal when the test body begins.
class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::journal().clear();
    engine.loadSceneText(kTwoObjects, "two.json");
  }
  // Returns the moments noted since the last call and empties the journal. The list is copied
  // first, because journal() hands out a reference to the one being cleared.
  std::vector<std::string> take() {
    auto j = Recorder::journal();
    Recorder::journal().clear();
    return j;
  }
  Engine engine{EngineConfig::quiet()};
};

TEST_F(LifecycleTest, EnableOnLoadThenStartsBeforeFirstUpdates) {
  EXPECT_EQ(take(), (std::vector<std::string>{"a.enable", "kid.enable", "b.enable"}));
  engine.step(0.1);
  // All starts come before the first update, rather than start and update object by object.
  EXPECT_EQ(take(), (std::vector<std::string>{"a.start", "kid.start", "b.start", "a.update",
                                              "kid.update", "b.update"}));
  engine.step(0.1);
  EXPECT_EQ(take(), (std::vector<std::string>{"a.update", "kid.update", "b.update"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesItsTreeAndStopsUpdates) {
  engine.step(0.1);
  take();
  GameObject* a = engine.findPath("a");
  a->setActive(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"a.disable", "kid.disable"}));
  engine.step(0.1);
  EXPECT_EQ(take(), (std::vector<std::string>{"b.update"}));
  a->setActive(true);
  engine.step(0.1);
  // Back on: enabled again, but a component starts only once in its life.
  EXPECT_EQ(take(), (std::vector<std::string>{"a.enable", "kid.enable", "a.update", "kid.update",
                                              "b.update"}));
}

TEST_F(LifecycleTest, DestroyDisablesAtOnceAndRemovesAtTheEndOfTheFrame) {
  engine.step(0.1);
  take();
  GameObject* a = engine.findPath("a");
  auto* b = engine.findPath("b")->get<Recorder>();
  // Two kinds of reference are watched: `held` to the destroyed root itself, and b's buddy to a
  // child inside its tree.
  ObjectRef held = a;
  engine.destroy(*a);
  EXPECT_EQ(take(), (std::vector<std::string>{"a.disable", "kid.disable"}));
  EXPECT_TRUE(held) << "still there until the frame ends";
  EXPECT_TRUE(a->destroyed());
  // The removal happens in this step, so from here on the test asks the references and findPath,
  // and no longer uses the pointer `a`.
  engine.step(0.1);
  EXPECT_EQ(take(), (std::vector<std::string>{"b.update"}));
  EXPECT_FALSE(held);
  EXPECT_FALSE(b->buddy) << "a reference into a removed tree reads as empty";
  EXPECT_EQ(engine.findPath("a"), nullptr);
}

TEST_F(LifecycleTest, ComponentAddedDuringAFrameStartsInTheNextOne) {
  engine.step(0.1);
  take();
  GameObject& late = engine.createObject("late");
  auto& r = late.add<Recorder>();
  // Adding to an active object enables the component at once; only its start waits for the next
  // step.
  EXPECT_EQ(take(), (std::vector<std::string>{"late.enable"}));
  EXPECT_EQ(r.starts, 0);
  engine.step(0.1);
  EXPECT_EQ(r.starts, 1);
  EXPECT_EQ(r.updates, 1);
}

TEST_F(LifecycleTest, CopyOfATemplateRunsAndPointsIntoItself) {
  take();
  GameObject* egg = engine.findPath("templates/egg");
  ASSERT_NE(egg, nullptr);
  EXPECT_FALSE(egg->activeInHierarchy()) << "templates never run";
  // glm takes w first here, so this quaternion has y = 1: a half turn about the y axis.
  GameObject& copy = engine.instantiate(*egg, {1, 2, 3}, glm::quat(0, 0, 1, 0));
  EXPECT_EQ(copy.parent(), nullptr);
  EXPECT_EQ(copy.position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(copy.get<Recorder>()->buddy.get(), copy.child("yolk"));
  // Making the copy must leave the template's own reference alone.
  EXPECT_EQ(egg->get<Recorder>()->buddy.get(), egg->child("yolk"));
  EXPECT_EQ(take(), (std::vector<std::string>{"egg.enable"}));
}

TEST_F(LifecycleTest, SceneLoadKeepsOnlyTreesKeptAlive) {
  engine.step(0.1);
  GameObject* b = engine.findPath("b");
  engine.keepAlive(*b);
  engine.loadScene("anything");  // unknown: logged, the scene stays
  engine.step(0.1);
  EXPECT_EQ(engine.sceneName(), "two.json");
  take();
  engine.loadSceneText(R"({"objects": [{"name": "c"}]})", "next.json");
  // b is missing from the list: a kept tree is not disabled by the change of scene.
  EXPECT_EQ(take(), (std::vector<std::string>{"a.disable", "kid.disable"}));
  std::vector<std::string> names;
  for (auto& o : engine.objects()) names.push_back(o->path());
  EXPECT_EQ(names, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(engine.findPath("templates/egg"), nullptr) << "templates belong to their scene";
}

// A finger lifting on a UI button: the gesture events of the frame come
// before the button's click, whichever system the scene happened to use first.
TEST(EngineSystems, TakePartInTheWrittenOrderNotInTheOrderOfFirstUse) {
  // The button stands at the origin, straight ahead of the camera, where the touch at (640, 360)
  // below meets it.
  const std::string button = R"({"name": "GUI Camera", "tag": "GUICam", "position": [0, 0, -10],
      "components": [{"kind": "Camera", "orthographicSize": 360}]},
    {"name": "Ok", "components": [{"kind": "BoxCollider", "size": [100, 100, 10]},
      {"kind": "UIButton", "onClick": [{"target": "Note", "operation": "Clicked"}]}]})";
  const std::string gestures =
      R"({"name": "Gestures", "components": [{"kind": "GestureRecognizer"}]},
    {"name": "Note", "components": [{"kind": "TapNote"}]})";
  // Both object orders must give the same journal.
  for (bool buttonFirst : {true, false}) {
    TapNote::journal().clear();
    Engine engine(EngineConfig::quiet());
    engine.loadSceneText(R"({"objects": [)" +
                             (buttonFirst ? button + "," + gestures : gestures + "," + button) +
                             "]}",
                         "order.json");
    TouchTracker finger;
    // The touches have to be set before the step that reads them, and the tracker is asked once
    // per step, so press and lift fall into separate frames.
    auto frame = [&] {
      engine.input().touches = finger.frame();
      engine.step(1.0 / 60.0);
    };
    // A frame without touches lets the components start before the finger comes down.
    frame();
    finger.down(0, {640, 360});
    frame();
    finger.up(0);
    frame();
    EXPECT_EQ(TapNote::journal(), (std::vector<std::string>{"tap", "click"})) << buttonFirst;
  }
}

// Each moment of a component that throws: logged once with kind and path,
// switched off, and the rest of the scene plays on.
TEST(ComponentErrors, AThrowingMomentSwitchesOnlyThatComponentOff) {
  // Each text serves twice: as the scene's "where" setting and as the moment named in the expected
  // log line.
  for (std::string where :
       {"enable", "start", "update", "a gesture handler", "a scheduled call Boom", "a routine"}) {
    Engine engine(EngineConfig::quiet());
    std::vector<std::string> log;
    engine.trace().setSink([&](const std::string& line) {
      // Keeps the line from " log " onwards, so the comparison does not depend on what the trace
      // writes in front of it.
      if (line.find(" log ") != std::string::npos) log.push_back(line.substr(line.find(" log ")));
    });
    // Fox sits inside Box to show that the message gives the full path; the recorder on b shows
    // that the rest of the scene goes on.
    engine.loadSceneText(R"({"objects": [
      {"name": "Gestures", "components": [{"kind": "GestureRecognizer"}]},
      {"name": "Box", "children": [{"name": "Fox", "components": [{"kind": "Thrower", "where": ")" +
                             where + R"("}]}]},
      {"name": "b", "components": [{"kind": "Recorder"}]}]})",
                         "errors.json");
    TouchTracker finger;
    // 30 steps of 0.05 s make 1.5 s, enough for the call due after 0.1 s and for a tap that goes
    // down in step 3 and lifts in step 5.
    for (int i = 0; i < 30; ++i) {
      if (i == 3) finger.down(0, {10, 10});
      if (i == 5) finger.up(0);
      engine.input().touches = finger.frame();
      engine.step(0.05);
    }
    // The log puts "the" where the setting has "a", for this case alone.
    const std::string moment = where == "a scheduled call Boom" ? "the scheduled call Boom" : where;
    EXPECT_EQ(log, (std::vector<std::string>{" log error Thrower on Box/Fox failed in " + moment +
                                             " and is switched off: boom"}))
        << where;
    auto* thrower = engine.findPath("Box/Fox")->get<Thrower>();
    EXPECT_FALSE(thrower->isRunning()) << where;
    // The latest bound comes from the gesture case: the finger lifts at i = 5, the sixth step, so
    // at most six updates can have run.
    EXPECT_LE(thrower->updates, 6) << where;
    EXPECT_EQ(engine.findPath("b")->get<Recorder>()->updates, 30) << where;
    EXPECT_EQ(engine.componentFailures(), 1) << where;
    // Neither the repeating call nor the routine may stay scheduled once its component is off.
    EXPECT_EQ(engine.scheduler().size(), 0u) << where;
  }
}

TEST(ComponentErrors, AHeadlessRunWithAFailedComponentEndsWithAnErrorCode) {
  test::TempDir dir("pb-errors");
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "Boom.json")
      << R"({"objects": [{"name": "Fox", "components": [{"kind": "Thrower", "where": "update"}]}]})";
  std::ofstream(dir / "scenes" / "Calm.json") << R"({"objects": [{"name": "Fox"}]})";
  std::ofstream(dir / "manifest.json") << R"({"scenes": ["Boom", "Calm"]})";
  auto run = [&](const char* scene) {
    return runPlayer({"--headless", "--frames", "5", "--content", dir.string(), "--prefs",
                      (dir / "prefs").string(), "--scene", scene});
  };
  EXPECT_EQ(run("Calm"), 0);
  // A failed component has its own exit code, apart from the 1 that the display server test
  // expects for a scene that cannot be played.
  EXPECT_EQ(run("Boom"), 3);
  std::filesystem::remove_all(dir);
}

// The draws of one seed, fixed for every standard library (the game's own
// arithmetic on the generator's output, not a library distribution).
TEST(RandomDraws, OneSeedGivesTheSameDrawsEverywhere) {
  Random r(5489u);
  std::vector<int> ints;
  // Each draw moves the generator on, so the expected values hold only for this exact sequence; a
  // draw added or moved changes those after it.
  for (int i = 0; i < 8; ++i) ints.push_back(r.range(0, 10));
  ints.push_back(r.range(-3, 4));
  ints.push_back(r.range(1000, 1000000));
  EXPECT_EQ(ints, (std::vector<int>{2, 2, 4, 5, 4, 1, 9, 5, -3, 892403}));
  // The braces guarantee evaluation from left to right, which the order of the draws needs.
  std::vector<float> floats{r.value(), r.range(-2.0f, 2.0f), r.range(10.0f, 20.0f)};
  EXPECT_EQ(floats, (std::vector<float>{0.097540386f, 0.188882589f, 12.7849817f}));
}

TEST(RandomDraws, RangesKeepTheirBounds) {
  Random r(7u);
  for (int i = 0; i < 2000; ++i) {
    // Whole numbers leave out the upper bound, while the float range below may reach it.
    int k = r.range(-2, 3);
    EXPECT_TRUE(k >= -2 && k < 3) << k;
    float f = r.range(-0.1f, 0.3f);
    EXPECT_TRUE(f >= -0.1f && f <= 0.3f) << f;
  }
  // An empty or reversed range gives its first argument: 4 for (4, 4) and 5 for (5, 1).
  EXPECT_EQ(r.range(4, 4), 4);
  EXPECT_EQ(r.range(5, 1), 5);
  EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
  // The widest range there is: its span, 4294967295, does not fit in an int.
  int wide = r.range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  EXPECT_LT(wide, std::numeric_limits<int>::max());
}

TEST(TransformTest, ChildFollowsParentAndRawQuaternionIsAHalfTurn) {
  Engine engine(EngineConfig::quiet());
  GameObject& parent = engine.createObject("p");
  GameObject& child = engine.createObject("c", &parent);
  parent.setLocalPosition({10, 0, 0});
  parent.setLocalScale({2, 2, 2});
  child.setLocalPosition({1, 0, 0});
  // The child's 1 is doubled by the parent's scale and added to its position: 10 + 2 * 1 = 12.
  EXPECT_NEAR(child.position().x, 12.0f, 1e-5);
  parent.setLocalRotation(glm::quat(0, 0, 5, 0));  // (x 0, y 5, z 0, w 0) normalised
  // The half turn about y points the child's offset the other way: 10 - 2 = 8.
  EXPECT_NEAR(child.position().x, 8.0f, 1e-5);
  parent.setLocalRotation(glm::quat(0, 0, 0, 0));  // all zero: no turn
  EXPECT_NEAR(child.position().x, 12.0f, 1e-5);
  // A world position is turned back into the parent's space: x is (0 - 10) / 2 = -5 and y is 4 / 2
  // = 2.
  child.setPosition({0, 4, 0});
  EXPECT_NEAR(child.localPosition().x, -5.0f, 1e-5);
  EXPECT_NEAR(child.localPosition().y, 2.0f, 1e-5);
  parent.rotateLocal({0, 0, 1}, 90);
  // A quarter turn about z carries the x axis onto y, and the scale makes its length 2.
  EXPECT_NEAR(parent.toWorldPoint({1, 0, 0}).y, 2.0f, 1e-5);
}

}  // namespace
}  // namespace pb
