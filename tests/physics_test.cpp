// The physics scene: ray casts against colliders that follow their objects,
// rigid bodies under gravity and forces, contacts and trigger volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/class_registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "scene_fixture.h"

namespace pb {

// Counts the physics callbacks its object receives, by the other object's name.
class ContactCounter : public Component {
 public:
  void onTouchingBody(GameObject& other) override { ++touching[other.name()]; }
  void onTriggerEntered(GameObject& other) override { ++entered[other.name()]; }
  std::map<std::string, int> touching;
  std::map<std::string, int> entered;
};
PB_COMPONENT(ContactCounter) {}

namespace {

using test::TestScene;

std::optional<RayHit> castDown(TestScene& s, glm::vec2 xy) {
  return s.engine().service<PhysicsWorld>().raycast({{xy.x, xy.y, -50.0f}, {0, 0, 1}});
}

// The names of the collider's object and of the body's object under a
// point, or "" for no hit.
std::string colliderAt(TestScene& s, glm::vec2 xy) {
  auto hit = castDown(s, xy);
  return hit ? hit->colliderObject->name() : "";
}
std::string bodyAt(TestScene& s, glm::vec2 xy) {
  auto hit = castDown(s, xy);
  return hit ? hit->bodyObject->name() : "";
}

const char* kTwoBoxes = R"({"objects": [
  {"name": "Front", "position": [0, 0, 1], "components": [{"kind": "BoxCollider", "size": [2, 2, 1]}]},
  {"name": "Back", "position": [0.5, 0, 5], "components": [{"kind": "BoxCollider", "size": [4, 4, 1]}]},
  {"name": "Body", "position": [10, 0, 2], "components": [{"kind": "Rigidbody", "isKinematic": true}],
   "children": [{"name": "Part", "position": [0, 3, 0],
                 "components": [{"kind": "BoxCollider"}]}]}
]})";

TEST(PhysicsRay, NearestHitOnlyAndBothWaysOfNamingIt) {
  TestScene s;
  s.loadJson(kTwoBoxes);
  s.frame();

  auto hit = castDown(s, {0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->colliderObject->name(), "Front");
  EXPECT_NEAR(hit->distance, 50.5f, 0.05f);
  EXPECT_NEAR(hit->point.z, 0.5f, 0.05f);

  hit = castDown(s, {1.8f, 0});  // beside the front box, still on the back one
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->colliderObject->name(), "Back");
  EXPECT_EQ(hit->bodyObject, hit->colliderObject);

  hit = castDown(s, {10, 3});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->colliderObject->name(), "Part");
  EXPECT_EQ(hit->bodyObject->name(), "Body");

  EXPECT_FALSE(castDown(s, {30, 30}));
}

TEST(PhysicsRay, BallsTurnedBoxesAndRaysFromInside) {
  TestScene s;
  s.loadJson(R"({"objects": [
    {"name": "Ball", "position": [0, 0, 4], "scale": 2, "components": [{"kind": "SphereCollider", "radius": 1}]},
    {"name": "Turned", "position": [10, 0, 0], "rotation": [0, 0, 45],
     "components": [{"kind": "BoxCollider", "size": [2, 2, 2]}]},
    {"name": "Room", "position": [20, 0, -50], "components": [{"kind": "BoxCollider", "size": [4, 4, 4]}]}
  ]})");
  s.frame();
  auto hit = castDown(s, {0, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.z, 2.0f, 1e-3f) << "radius 1 at scale 2";
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  EXPECT_TRUE(castDown(s, {1.9f, 0}));
  EXPECT_FALSE(castDown(s, {1.5f, 1.5f}));
  // A diamond: its corner reaches 1.41 along x, its side only 1 along the diagonal.
  EXPECT_TRUE(castDown(s, {11.35f, 0}));
  EXPECT_FALSE(castDown(s, {10.8f, 0.8f}));
  EXPECT_FALSE(castDown(s, {20, 0})) << "a ray that starts inside a box does not hit it";
}

TEST(PhysicsRay, SwitchedOffOrInactiveCollidersAreNeverHit) {
  TestScene s;
  s.loadJson(kTwoBoxes);
  s.frame();
  auto& front = s.component<BoxCollider>("Front");

  front.setEnabled(false);  // no frame in between: the next ray must already miss it
  EXPECT_EQ(colliderAt(s, {0, 0}), "Back");
  s.object("Back").setActive(false);
  EXPECT_FALSE(castDown(s, {0, 0}));
  s.component<BoxCollider>("Body/Part").setEnabled(false);
  EXPECT_FALSE(castDown(s, {10, 3}));

  front.setEnabled(true);
  EXPECT_EQ(colliderAt(s, {0, 0}), "Front");

  s.component<BoxCollider>("Body/Part").setEnabled(true);
  s.component<Rigidbody>("Body").setEnabled(false);  // the part stands for itself now
  EXPECT_EQ(bodyAt(s, {10, 3}), "Part");
  s.component<Rigidbody>("Body").setEnabled(true);
  EXPECT_EQ(bodyAt(s, {10, 3}), "Body");
}

TEST(PhysicsRay, CollidersFollowTheirObjectsBetweenCasts) {
  TestScene s;
  s.loadJson(kTwoBoxes);
  s.frame();
  s.object("Front").setPosition({-20, 0, 1});
  EXPECT_EQ(colliderAt(s, {-20, 0}), "Front");
  s.object("Front").setLocalScale({3, 3, 1});  // now 6 wide
  EXPECT_EQ(colliderAt(s, {-17.5f, 0}), "Front");
  s.object("Body").setPosition({-40, 0, 2});  // the body's child moves with it
  auto hit = castDown(s, {-40, 3});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->bodyObject->name(), "Body");
  s.object("Body/Part").setLocalPosition({0, -3, 0});  // moves within the body only
  hit = castDown(s, {-40, -3});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->colliderObject->name(), "Part");
  EXPECT_FALSE(castDown(s, {-40, 3}));
}

// Colliders whose bounds would overflow Bullet's floats stay out of the
// physics scene, and come in when they are back in range.
TEST(PhysicsRay, CollidersOutOfRangeStayOutUntilTheyComeBack) {
  TestScene s;
  s.loadJson(R"({"objects": [
    {"name": "Huge", "scale": 3e38, "children": [{"name": "Box", "scale": 3e38, "position": [3e38, 0, 0],
     "components": [{"kind": "BoxCollider", "size": [1, 1, 1]}, {"kind": "Rigidbody"}]}]},
    {"name": "Ball", "components": [{"kind": "SphereCollider", "radius": 3e38}, {"kind": "Rigidbody"}]},
    {"name": "Far", "position": [3e38, 3e38, 0], "components": [{"kind": "BoxCollider",
     "size": [3e38, 3e38, 3e38]}]}
  ]})");
  s.frames(10);
  EXPECT_FALSE(castDown(s, {0, 0}));
  s.object("Far").setPosition({0, 0, 0});
  s.object("Far").setLocalScale(glm::vec3(1e-38f));
  EXPECT_EQ(colliderAt(s, {0, 0}), "Far");
  s.object("Far").setPosition({0, 3e38f, 0});
  s.frame();
  EXPECT_FALSE(castDown(s, {0, 0}));
}

// Many colliders in a long row, in one overlapping pile (front to back 0.01
// apart) and in a row enabled in two halves: every one is where a ray finds
// it, and with the front half of the pile switched off the next one is hit.
TEST(PhysicsRay, EveryColliderOfARowOrAPileIsFound) {
  struct Case {
    const char* layout;
    glm::vec3 step;  // from one box to the next
    bool halfLater;  // the second half enabled after the first is in
  };
  const int n = 400;
  for (const Case& c : {Case{"row", {3, 0, 0}, false}, Case{"pile", {0, 0, 0.01f}, false},
                        Case{"row in two halves", {3, 0, 0}, true}}) {
    SCOPED_TRACE(c.layout);
    std::string objects;
    for (int i = 0; i < n; ++i) {
      glm::vec3 p = c.step * float(i);
      objects += std::string(i ? "," : "") + R"({"name": "B)" + std::to_string(i) +
                 R"(", "position": [)" + std::to_string(p.x) + ", 0, " + std::to_string(p.z) +
                 R"(], "components": [{"kind": "BoxCollider", "size": [2, 2, 2]}]})";
    }
    TestScene s;
    s.loadJson(R"({"objects": [)" + objects + "]}");
    if (c.halfLater) {
      s.frame();
      for (int i = n / 2; i < n; ++i)
        s.component<BoxCollider>("B" + std::to_string(i)).setEnabled(false);
      castDown(s, {0, 0});  // the first half goes in
      for (int i = n / 2; i < n; ++i)
        s.component<BoxCollider>("B" + std::to_string(i)).setEnabled(true);
    }
    if (c.step.x > 0) {
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(colliderAt(s, {c.step.x * float(i), 0.5f}), "B" + std::to_string(i));
    } else {
      EXPECT_EQ(colliderAt(s, {0.3f, 0.5f}), "B0");
      for (int i = 0; i < n / 2; ++i) s.component<BoxCollider>("B" + std::to_string(i)).setEnabled(false);
      EXPECT_EQ(colliderAt(s, {0.3f, 0.5f}), "B" + std::to_string(n / 2));
      for (int i = n / 2; i < n; ++i) s.component<BoxCollider>("B" + std::to_string(i)).setEnabled(false);
      EXPECT_FALSE(castDown(s, {0, 0}));
    }
  }
}

TEST(PhysicsBody, GravityForcesAndKinematicBodies) {
  TestScene s;
  s.loadJson(R"({"settings": {"physicsStep": 0.02}, "objects": [
    {"name": "Falling", "components": [{"kind": "Rigidbody"}, {"kind": "SphereCollider"}]},
    {"name": "Floating", "position": [5, 0, 0],
     "components": [{"kind": "Rigidbody", "mass": 2, "useGravity": false}, {"kind": "SphereCollider"}]},
    {"name": "Moved", "position": [-5, 0, 0],
     "components": [{"kind": "Rigidbody", "isKinematic": true}, {"kind": "SphereCollider"}]}
  ]})");
  auto& world = s.engine().service<PhysicsWorld>();
  auto& floating = s.component<Rigidbody>("Floating");

  floating.addForce({0, 100, 0});  // 100 N over one 0.02 s step on 2 kg: 1 m/s
  s.engine().step(0.02);
  EXPECT_EQ(world.stepsTaken(), 1);
  EXPECT_NEAR(floating.velocity().y, 1.0f, 1e-4f);
  s.engine().step(0.02);  // the force was used up
  EXPECT_NEAR(floating.velocity().y, 1.0f, 1e-4f);
  EXPECT_NEAR(s.object("Floating").position().y, 0.04f, 1e-4f);

  for (int i = 0; i < 49; ++i) s.engine().step(0.02);
  EXPECT_EQ(world.stepsTaken(), 51);
  EXPECT_NEAR(s.component<Rigidbody>("Falling").velocity().y, -9.81f * 1.02f, 0.01f);
  EXPECT_LT(s.object("Falling").position().y, -4.0f);

  s.object("Moved").setPosition({-5, 7, 0});
  s.engine().step(0.02);
  EXPECT_EQ(s.object("Moved").position(), glm::vec3(-5, 7, 0));
  EXPECT_EQ(bodyAt(s, {-5, 7}), "Moved");
}

TEST(PhysicsBody, BallsBounceByTheSurfacesRestitution) {
  // Two balls dropped 2 units onto the ground: a lively and a dead surface.
  auto peakAfterBounce = [](float restitution) {
    TestScene s;
    s.loadJson(R"({"settings": {"physicsStep": 0.01}, "objects": [
      {"name": "Ground", "position": [0, -1, 0], "components": [{"kind": "BoxCollider",
       "size": [20, 2, 4], "restitution": 1}]},
      {"name": "Ball", "position": [0, 2.5, 0], "components": [{"kind": "Rigidbody"},
       {"kind": "SphereCollider", "restitution": )" +
               std::to_string(restitution) + R"(, "friction": 0}]}]})");
    float peak = -1e9f;
    bool landed = false;
    for (int i = 0; i < 200; ++i) {
      s.engine().step(0.01);
      float y = s.object("Ball").position().y;
      if (y < 0.6f) landed = true;
      if (landed) peak = std::max(peak, y);
    }
    return peak;
  };
  EXPECT_GT(peakAfterBounce(0.8f), 1.5f);
  EXPECT_LT(peakAfterBounce(0.0f), 0.6f);
}

TEST(PhysicsBody, AKinematicBodyPushesWithTheSpeedGameCodeMovesIt) {
  TestScene s;
  s.loadJson(R"({"settings": {"gravity": [0, 0, 0]}, "objects": [
    {"name": "Pusher", "components": [{"kind": "Rigidbody", "isKinematic": true},
     {"kind": "BoxCollider", "size": [2, 2, 2]}]},
    {"name": "Ball", "position": [1.6, 0, 0], "components": [{"kind": "Rigidbody"},
     {"kind": "SphereCollider", "friction": 0}]}]})");
  GameObject& pusher = s.object("Pusher");
  for (int i = 1; i <= 10; ++i) {  // 0.1 units per 0.02 s step: 5 units/s
    pusher.setPosition({0.1f * i, 0, 0});
    s.engine().step(0.02);
  }
  const float vx = s.component<Rigidbody>("Ball").velocity().x;
  EXPECT_GT(vx, 4.0f);
  EXPECT_LT(vx, 15.0f);
  EXPECT_GT(s.object("Ball").position().x, 2.1f);
}

TEST(PhysicsBody, StepsFollowTheSceneStepAndTheFrameTime) {
  TestScene s;
  s.loadJson(R"({"settings": {"physicsStep": 0.01}, "objects": []})");
  auto& world = s.engine().service<PhysicsWorld>();
  EXPECT_DOUBLE_EQ(world.fixedStep(), 0.01);
  s.seconds(1.0);
  EXPECT_EQ(world.stepsTaken(), 100);
  s.loadJson(R"({"objects": []})");
  EXPECT_DOUBLE_EQ(world.fixedStep(), 0.02);
}

// However much time a frame brings (a long frame, a scene step far below
// it), the frame takes at most a few steps; what is left over is dropped,
// so the next frame steps as usual.
TEST(PhysicsBody, AFrameTakesAtMostAFewStepsWhateverItsTime) {
  struct Case {
    const char* step;
    double frame;
    int steps;  // in the long frame
    int next;   // in a frame of one step after it
  } cases[] = {
      {"0.02", 0.1, 5, 1},
      {"0.02", 0.5, PhysicsWorld::kMaxStepsPerFrame, 1},
      {"0.02", 1e5, PhysicsWorld::kMaxStepsPerFrame, 1},
      {"0.02", 1e300, PhysicsWorld::kMaxStepsPerFrame, 1},
      {"1e-300", 1.0 / 60.0, PhysicsWorld::kMaxStepsPerFrame, PhysicsWorld::kMaxStepsPerFrame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.frame));
    TestScene s;
    s.loadJson(std::string(R"({"settings": {"physicsStep": )") + c.step + R"(}, "objects": [
      {"name": "Ball", "position": [0, 5, 0],
       "components": [{"kind": "Rigidbody"}, {"kind": "SphereCollider"}]}]})");
    auto& world = s.engine().service<PhysicsWorld>();
    s.engine().step(c.frame);
    EXPECT_EQ(world.stepsTaken(), c.steps);
    const double h = world.fixedStep();
    s.engine().step(h);
    EXPECT_EQ(world.stepsTaken(), c.steps + c.next);
    EXPECT_TRUE(std::isfinite(s.object("Ball").position().y));
  }
}

TEST(PhysicsContacts, TouchingIsReportedOncePerStepForEachBody) {
  TestScene s;
  s.loadJson(R"({"objects": [
    {"name": "Ground", "position": [0, -1, 0],
     "components": [{"kind": "BoxCollider", "size": [20, 2, 4]}, {"kind": "ContactCounter"}]},
    {"name": "Ball", "position": [0, 0.5, 0],
     "components": [{"kind": "Rigidbody"}, {"kind": "ContactCounter"}],
     "children": [{"name": "Shell", "components": [{"kind": "SphereCollider"}]},
                  {"name": "Shell2", "components": [{"kind": "SphereCollider", "center": [0.2, 0, 0]}]}]},
    {"name": "Far", "position": [50, 0, 0], "components": [{"kind": "BoxCollider"}]}
  ]})");
  s.engine().step(0.02);  // settle onto the ground
  auto& ball = s.component<ContactCounter>("Ball");
  auto& ground = s.component<ContactCounter>("Ground");
  ball.touching.clear();
  ground.touching.clear();
  s.engine().step(0.1);  // five steps
  EXPECT_EQ(ball.touching, (std::map<std::string, int>{{"Ground", 5}}));
  EXPECT_EQ(ground.touching, (std::map<std::string, int>{{"Ball", 5}}));
}

// A ground that comes back under balls already resting where it was: each
// ball touches it in the very next step and none sinks into it, whether the
// ground is one collider or one of many.
TEST(PhysicsContacts, AColliderEnabledUnderRestingBodiesHoldsThemAtOnce) {
  for (int others : {0, 300}) {
    SCOPED_TRACE(others);
    std::string objects = R"({"name": "Ground", "position": [0, -1, 0],
       "components": [{"kind": "BoxCollider", "size": [20, 2, 4]}]})";
    for (int i = 0; i < 3; ++i)
      objects += R"(, {"name": "Ball)" + std::to_string(i) + R"(", "position": [)" +
                 std::to_string(i * 3 - 3) + R"(, 0.5, 0], "components": [{"kind": "Rigidbody"},
         {"kind": "SphereCollider"}, {"kind": "ContactCounter"}]})";
    for (int i = 0; i < others; ++i)  // a stack of boxes far to the side
      objects += R"(, {"name": "Box)" + std::to_string(i) +
                 R"(", "position": [100, 0, 0], "components": [{"kind": "BoxCollider"}]})";
    TestScene s;
    s.loadJson(R"({"objects": [)" + objects + "]}");
    s.engine().step(0.5);  // settled
    auto& ground = s.component<BoxCollider>("Ground");
    ground.setEnabled(false);
    for (int i = 0; i < others; ++i)  // and every other collider comes back with it
      s.component<BoxCollider>("Box" + std::to_string(i)).setEnabled(false);
    s.engine().step(0.0);
    ground.setEnabled(true);
    for (int i = 0; i < others; ++i)
      s.component<BoxCollider>("Box" + std::to_string(i)).setEnabled(true);
    for (int i = 0; i < 3; ++i) s.component<ContactCounter>("Ball" + std::to_string(i)).touching.clear();
    s.engine().step(0.02);
    for (int i = 0; i < 3; ++i) {
      std::string ball = "Ball" + std::to_string(i);
      EXPECT_EQ(s.component<ContactCounter>(ball).touching,
                (std::map<std::string, int>{{"Ground", 1}}))
          << ball;
    }
    s.engine().step(1.0);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(s.object("Ball" + std::to_string(i)).position().y, 0.5f, 0.05f);
  }
}

TEST(PhysicsContacts, TriggerEntryIsReportedOnceWhenTheOverlapBegins) {
  TestScene s;
  s.loadJson(R"({"objects": [
    {"name": "Flower", "position": [5, 0, 0],
     "components": [{"kind": "BoxCollider", "isTrigger": true}, {"kind": "ContactCounter"}]},
    {"name": "Bee", "components": [{"kind": "SphereCollider", "radius": 0.3}, {"kind": "ContactCounter"}]}
  ]})");
  auto& bee = s.object("Bee");
  auto& beeCount = s.component<ContactCounter>("Bee");
  auto& flowerCount = s.component<ContactCounter>("Flower");
  for (int i = 0; i <= 60; ++i) {  // fly through the flower and back again, moved by code
    bee.setPosition({i < 30 ? i * 0.25f : (60 - i) * 0.25f, 0, 0});
    s.engine().step(0.02);
  }
  EXPECT_EQ(beeCount.entered, (std::map<std::string, int>{{"Flower", 2}}));
  EXPECT_EQ(flowerCount.entered, (std::map<std::string, int>{{"Bee", 2}}));
  EXPECT_TRUE(beeCount.touching.empty());
}

}  // namespace
}  // namespace pb
