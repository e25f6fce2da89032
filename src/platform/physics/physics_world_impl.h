#pragma once

// The inside of PhysicsWorld, shared by its source files: physics_world.cpp
// keeps Bullet's scene in step with the colliders and bodies and runs the
// steps, physics_world_rays.cpp answers ray casts, physics_world_contacts.cpp
// reports touching bodies and trigger overlaps after each step.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace pb {

inline btVector3 bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat gl(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// What a Bullet collision object stands for (its user index).
enum PhysicsObjectKind { kVolume = 1, kBody = 2 };

// An object's world position, rotation and scale.
struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  bool operator==(const Pose&) const = default;
};

struct PhysicsWorld::Impl {
  struct Body;

  // One running collider.
  struct Volume {
    Collider* collider = nullptr;
    Body* owner = nullptr;  // the rigid body it belongs to, if any
    std::unique_ptr<btCollisionShape> shape;
    glm::vec3 size{-1.0f};  // shape dimensions the shape was made for
    glm::vec3 center{0.0f};
    // A volume of its own (no body, or a trigger): its Bullet object.
    std::unique_ptr<btCollisionObject> object;
    Pose pose;                      // world pose last pushed
    std::vector<Collider*> inside;  // triggers: colliders overlapping after the last step
    // Part of a body's compound shape: its index there and its pose relative
    // to the body.
    int child = -1;
    btTransform relative;
    bool retired = false;  // its collider stopped; freed when the structure is rebuilt
    bool parked = false;   // a volume of its own, out of Bullet while out of range

    bool standalone() const { return object != nullptr; }
    GameObject& bodyObject() const {
      return owner ? owner->rigidbody->gameObject() : collider->gameObject();
    }
  };

  // One running rigid body.
  struct Body {
    Rigidbody* rigidbody = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Volume*> members;  // in compound child order
    std::vector<Volume*> next;     // members as the structure is rebuilt
    glm::vec3 position{0.0f};      // world pose last pushed or written back
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool inWorld = false;
    bool retired = false;  // its Rigidbody stopped; freed when the structure is rebuilt
    bool parked = false;   // out of Bullet while it or a member is out of range
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::unordered_map<const Collider*, std::unique_ptr<Volume>> volumes;
  std::unordered_map<const Rigidbody*, std::unique_ptr<Body>> bodies;
  std::vector<Volume*> order;  // volumes in the order they were enabled
  bool structureDirty = true;
  std::uint64_t epoch = ~0ull;
  // Stopped colliders and bodies: already out of Bullet's world, freed (and
  // dropped from the lists above) in one sweep when the structure is rebuilt,
  // so that a scene of many colliders unloads in linear time.
  std::vector<std::unique_ptr<Volume>> retiredVolumes;
  std::vector<std::unique_ptr<Body>> retiredBodies;
  std::unordered_set<const Collider*> goneColliders;
  // Volumes of their own made since the broadphase last took new ones in.
  std::vector<Volume*> arriving;

  ~Impl();

  // -- structure (physics_world.cpp) -------------------------------------
  Body* ownerOf(const Collider& c);
  void removeStandalone(Volume& v);
  void removeBody(Body& b);
  void makeStandalone(Volume& v);
  // Makes the shape again when the collider's world dimensions changed.
  bool refreshShape(Volume& v, const glm::vec3& scale);
  void placeStandalone(Volume& v, const Pose& pose);
  btTransform relativeTransform(const Volume& v, const Body& b, const Pose& pose);
  // Makes a body's compound shape from its members and puts it in the world.
  void buildBody(Body& b);
  // Drops what stopped since the last rebuild from the lists.
  void sweepRetired();
  // Sorts every running collider to its body or to a volume of its own.
  void rebuildStructure();
  void syncTransforms();

  // -- broadphase (physics_world_broadphase.cpp) -----------------------------
  // Puts the arriving volumes into Bullet's world, all together, in time
  // linear in their number whatever their layout; true when it did, and so
  // balanced the broadphase's tree.
  bool addArrivals();

  // -- contacts (physics_world_contacts.cpp) --------------------------------
  // The collider a Bullet object and its child shape index stand for.
  Volume* volumeOf(const btCollisionObject* o, int childIndex);
  GameObject& bodyObjectOf(const btCollisionObject* o);
  // After a step: onTouchingBody for the bodies in contact, onTriggerEntered
  // for the trigger overlaps that began (see PhysicsWorld).
  void reportContacts();
};

}  // namespace pb
