// The engine's promises about object and component lifetimes within a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/class_registry.h"
#include "platform/engine.h"

namespace pb {

// Writes every moment it sees into a shared journal as "<object>.<moment>".
class Recorder : public Component {
 public:
  static std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
  }
  std::string label;
  ObjectRef buddy;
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
  void note(const char* what) { journal().push_back(gameObject().name() + "." + what); }
};

PB_COMPONENT(Recorder) {
  c.field("label", &Recorder::label);
  c.field("buddy", &Recorder::buddy);
  c.op("Ping", &Recorder::Ping);
}

namespace {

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

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::journal().clear();
    engine.loadSceneText(kTwoObjects, "two.json");
  }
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
  ObjectRef held = a;
  engine.destroy(*a);
  EXPECT_EQ(take(), (std::vector<std::string>{"a.disable", "kid.disable"}));
  EXPECT_TRUE(held) << "still there until the frame ends";
  EXPECT_TRUE(a->destroyed());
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
  GameObject& copy = engine.instantiate(*egg, {1, 2, 3}, glm::quat(0, 0, 1, 0));
  EXPECT_EQ(copy.parent(), nullptr);
  EXPECT_EQ(copy.position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(copy.get<Recorder>()->buddy.get(), copy.child("yolk"));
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
  EXPECT_EQ(take(), (std::vector<std::string>{"a.disable", "kid.disable"}));
  std::vector<std::string> names;
  for (auto& o : engine.objects()) names.push_back(o->path());
  EXPECT_EQ(names, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(engine.findPath("templates/egg"), nullptr) << "templates belong to their scene";
}

TEST(TransformTest, ChildFollowsParentAndRawQuaternionIsAHalfTurn) {
  Engine engine(EngineConfig::quiet());
  GameObject& parent = engine.createObject("p");
  GameObject& child = engine.createObject("c", &parent);
  parent.setLocalPosition({10, 0, 0});
  parent.setLocalScale({2, 2, 2});
  child.setLocalPosition({1, 0, 0});
  EXPECT_NEAR(child.position().x, 12.0f, 1e-5);
  parent.setLocalRotation(glm::quat(0, 0, 5, 0));  // (x 0, y 5, z 0, w 0) normalised
  EXPECT_NEAR(child.position().x, 8.0f, 1e-5);
  parent.setLocalRotation(glm::quat(0, 0, 0, 0));  // all zero: no turn
  EXPECT_NEAR(child.position().x, 12.0f, 1e-5);
  child.setPosition({0, 4, 0});
  EXPECT_NEAR(child.localPosition().x, -5.0f, 1e-5);
  EXPECT_NEAR(child.localPosition().y, 2.0f, 1e-5);
  parent.rotateLocal({0, 0, 1}, 90);
  EXPECT_NEAR(parent.toWorldPoint({1, 0, 0}).y, 2.0f, 1e-5);
}

}  // namespace
}  // namespace pb
