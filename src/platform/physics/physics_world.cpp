#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/component.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace pb {
namespace {

btVector3 bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat gl(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// What a Bullet collision object stands for (its user index).
enum ObjectKind { kVolume = 1, kBody = 2 };

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  bool operator==(const Pose&) const = default;
};

Pose worldPose(const GameObject& o) { return {o.position(), o.rotation(), o.worldScale()}; }

// Bullet works in floats and breaks (up to corrupting its memory) on bounds
// that overflow: a collider farther out or larger than this, or with a pose
// that is not finite, stays out of the physics scene until it is back in range.
constexpr float kMaxExtent = 1e12f;

bool inRange(const glm::vec3& v) {
  return std::abs(v.x) <= kMaxExtent && std::abs(v.y) <= kMaxExtent &&
         std::abs(v.z) <= kMaxExtent;  // false for NaN too
}

bool inRange(const Pose& pose, const glm::vec3& size) {
  const glm::quat& r = pose.rotation;
  return inRange(pose.position) && inRange(size) && inRange(pose.scale) &&
         std::isfinite(r.x + r.y + r.z + r.w);
}

btTransform transformOf(const glm::vec3& p, const glm::quat& r) {
  return btTransform(bt(r), bt(p));
}

}  // namespace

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

  ~Impl() {
    for (auto& [rb, b] : bodies) removeBody(*b);
    for (auto& [c, v] : volumes) removeStandalone(*v);
  }

  // -- structure --------------------------------------------------------

  Body* ownerOf(const Collider& c) {
    Rigidbody* rb = c.attachedRigidbody();
    if (!rb) return nullptr;
    auto it = bodies.find(rb);
    return it == bodies.end() ? nullptr : it->second.get();
  }

  void removeStandalone(Volume& v) {
    if (!v.object) return;
    world.removeCollisionObject(v.object.get());
    v.object.reset();
  }

  void removeBody(Body& b) {
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
  }

  void makeStandalone(Volume& v) {
    Pose pose = worldPose(v.collider->gameObject());
    v.parked = !inRange(pose, v.collider->shapeSize(pose.scale));
    if (v.parked) return;
    refreshShape(v, pose.scale);
    v.object = std::make_unique<btCollisionObject>();
    v.object->setCollisionShape(v.shape.get());
    v.object->setUserIndex(kVolume);
    v.object->setUserPointer(&v);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (v.collider->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    v.object->setCollisionFlags(flags);
    v.object->setRestitution(v.collider->restitution);
    v.object->setFriction(v.collider->friction);
    placeStandalone(v, pose);
    world.addCollisionObject(v.object.get());
  }

  // Makes the shape again when the collider's world dimensions changed.
  bool refreshShape(Volume& v, const glm::vec3& scale) {
    glm::vec3 size = v.collider->shapeSize(scale);
    if (v.shape && size == v.size && v.center == v.collider->center) return false;
    v.size = size;
    v.center = v.collider->center;
    v.shape.reset(v.collider->makeShape(scale));
    v.shape->setUserPointer(&v);
    return true;
  }

  void placeStandalone(Volume& v, const Pose& pose) {
    v.pose = pose;
    glm::vec3 centre = pose.position + pose.rotation * (v.collider->center * pose.scale);
    v.object->setWorldTransform(transformOf(centre, pose.rotation));
  }

  btTransform relativeTransform(const Volume& v, const Body& b, const Pose& pose) {
    GameObject& bodyObject = b.rigidbody->gameObject();
    glm::quat bodyInverse = glm::inverse(bodyObject.rotation());
    glm::vec3 centre = pose.position + pose.rotation * (v.collider->center * pose.scale);
    return transformOf(bodyInverse * (centre - bodyObject.position()), bodyInverse * pose.rotation);
  }

  // Makes a body's compound shape from its members and puts it in the world.
  void buildBody(Body& b) {
    removeBody(b);
    GameObject& bodyObject = b.rigidbody->gameObject();
    b.parked = !inRange(worldPose(bodyObject), glm::vec3(0.0f));
    for (Volume* v : b.members) {
      Pose pose = worldPose(v->collider->gameObject());
      b.parked = b.parked || !inRange(pose, v->collider->shapeSize(pose.scale));
    }
    if (b.parked) return;  // the same again at every sync, until it is back in range
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.members.size()));
    for (size_t i = 0; i < b.members.size(); ++i) {
      Volume& v = *b.members[i];
      Pose pose = worldPose(v.collider->gameObject());
      refreshShape(v, pose.scale);
      v.relative = relativeTransform(v, b, pose);
      v.child = static_cast<int>(i);
      v.pose = pose;
      b.compound->addChildShape(v.relative, v.shape.get());
    }
    Rigidbody& rb = *b.rigidbody;
    GameObject& o = rb.gameObject();
    b.position = o.position();
    b.rotation = o.rotation();
    float mass = rb.isKinematic ? 0.0f : std::max(rb.mass, 1e-6f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0 && !b.members.empty()) b.compound->calculateLocalInertia(mass, inertia);
    btVector3 velocity(0, 0, 0), spin(0, 0, 0);
    if (b.body) {
      velocity = b.body->getLinearVelocity();
      spin = b.body->getAngularVelocity();
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
    info.m_startWorldTransform = transformOf(b.position, b.rotation);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kBody);
    b.body->setUserPointer(&b);
    b.body->setActivationState(DISABLE_DEACTIVATION);
    if (rb.isKinematic) {
      b.body->setCollisionFlags(b.body->getCollisionFlags() |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      b.body->setLinearVelocity(velocity);
      b.body->setAngularVelocity(spin);
    }
    if (b.members.empty()) return;  // nothing to collide with; it stays where it is
    b.body->setRestitution(b.members.front()->collider->restitution);
    b.body->setFriction(b.members.front()->collider->friction);
    world.addRigidBody(b.body.get());
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.inWorld = true;
  }

  // Drops what stopped since the last rebuild from the lists.
  void sweepRetired() {
    if (!goneColliders.empty()) {
      std::erase_if(order, [](Volume* v) { return v->retired; });
      for (Volume* t : order)
        std::erase_if(t->inside, [&](Collider* c) { return goneColliders.count(c) > 0; });
    }
    goneColliders.clear();
  }

  // Sorts every running collider to its body or to a volume of its own.
  void rebuildStructure() {
    structureDirty = false;
    sweepRetired();
    std::set<Body*> touched;
    for (auto& [rb, b] : bodies) {
      if (!b->body) touched.insert(b.get());
      b->next.clear();
    }
    for (Volume* v : order) {
      Body* owner = ownerOf(*v->collider);
      bool wantCompound = owner && !v->collider->isTrigger;
      bool inCompound = v->owner && v->child >= 0 && !v->standalone();
      if (owner != v->owner || wantCompound != inCompound) {
        if (v->owner && !v->owner->retired) touched.insert(v->owner);
        if (owner) touched.insert(owner);
      }
      v->owner = owner;
      if (wantCompound) {
        removeStandalone(*v);
        v->parked = false;
        owner->next.push_back(v);
      } else {
        v->child = -1;
        if (!v->standalone()) makeStandalone(*v);
      }
    }
    for (auto& [rb, b] : bodies) {
      if (b->next != b->members) {
        b->members.swap(b->next);
        touched.insert(b.get());
      }
    }
    for (Body* b : touched) buildBody(*b);
    retiredBodies.clear();
    retiredVolumes.clear();
    // Colliders come in one by one; a balanced tree keeps ray casts cheap.
    broadphase.optimize();
  }

  // -- transforms ---------------------------------------------------------

  void syncTransforms() {
    for (Volume* v : order) {
      if (v->parked) makeStandalone(*v);
      if (!v->standalone()) continue;
      Pose pose = worldPose(v->collider->gameObject());
      if (pose == v->pose && v->center == v->collider->center) continue;
      if (!inRange(pose, v->collider->shapeSize(pose.scale))) {
        removeStandalone(*v);
        v->parked = true;
        continue;
      }
      if (refreshShape(*v, pose.scale)) v->object->setCollisionShape(v->shape.get());
      placeStandalone(*v, pose);
      world.updateSingleAabb(v->object.get());
    }
    for (auto& [rb, bp] : bodies) {
      Body& b = *bp;
      if (b.parked) {
        buildBody(b);
        continue;
      }
      GameObject& o = b.rigidbody->gameObject();
      glm::vec3 p = o.position();
      glm::quat r = o.rotation();
      bool moved = p != b.position || r != b.rotation;
      bool rebuild = moved && !inRange(Pose{p, r, glm::vec3(1.0f)}, glm::vec3(0.0f));
      bool reshaped = false;  // a collider moved within the body
      for (Volume* v : b.members) {
        Pose pose = worldPose(v->collider->gameObject());
        if (pose == v->pose && v->center == v->collider->center && !moved) continue;
        glm::vec3 size = v->collider->shapeSize(pose.scale);
        if (size != v->size || v->center != v->collider->center || !inRange(pose, size)) {
          rebuild = true;
          break;
        }
        btTransform rel = relativeTransform(*v, b, pose);
        v->pose = pose;
        if (!(rel == v->relative)) {
          v->relative = rel;
          b.compound->updateChildTransform(v->child, rel, false);
          reshaped = true;
        }
      }
      if (rebuild) {
        buildBody(b);
        continue;
      }
      if (!moved && !reshaped) continue;
      if (moved) {
        b.position = p;
        b.rotation = r;
        btTransform t = transformOf(p, r);
        b.body->setWorldTransform(t);
        // A kinematic body keeps the pose of the last step as its
        // interpolation pose: the step takes its velocity from the two, so it
        // pushes what it meets as fast as game code moved it.
        if (!b.rigidbody->isKinematic) b.body->setInterpolationWorldTransform(t);
      }
      if (b.inWorld) {
        b.compound->recalculateLocalAabb();
        world.updateSingleAabb(b.body.get());
      }
    }
  }

  // -- identification --------------------------------------------------------

  Volume* volumeOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kVolume) return static_cast<Volume*>(o->getUserPointer());
    auto* b = static_cast<Body*>(o->getUserPointer());
    if (childIndex < 0 || childIndex >= static_cast<int>(b->members.size())) {
      return b->members.empty() ? nullptr : b->members.front();
    }
    return b->members[childIndex];
  }

  GameObject& bodyObjectOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kVolume)
      return static_cast<Volume*>(o->getUserPointer())->bodyObject();
    return static_cast<Body*>(o->getUserPointer())->rigidbody->gameObject();
  }
};

namespace {

// Finds the nearest collider along a ray: Bullet's broadphase picks the
// candidates, and each box or ball is tested exactly in its own frame (no
// iterative convex cast, and no hit from a ray that starts inside).
struct NearestRay : btBroadphaseRayCallback {
  NearestRay(const btVector3& from, const btVector3& to) : from(from), to(to) {
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btTransform& t = object->getWorldTransform();
    if (object->getUserIndex() == kVolume) {
      test(static_cast<PhysicsWorld::Impl::Volume*>(object->getUserPointer()),
           object->getCollisionShape(), t);
    } else {
      auto* body = static_cast<PhysicsWorld::Impl::Body*>(object->getUserPointer());
      for (auto* v : body->members) test(v, v->shape.get(), t * v->relative);
    }
    return true;
  }

  void test(PhysicsWorld::Impl::Volume* v, const btCollisionShape* shape, const btTransform& t) {
    btVector3 a = t.invXform(from), b = t.invXform(to);
    btScalar param = fraction;
    btVector3 normal;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      if (btOutcode(a, half) == 0) return;
      if (!btRayAabb(a, b, -half, half, param, normal)) return;
    } else if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
      btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
      btVector3 d = b - a;
      btScalar qa = d.dot(d), qb = 2 * a.dot(d), qc = a.dot(a) - r * r;
      btScalar disc = qb * qb - 4 * qa * qc;
      if (qc <= 0 || disc < 0 || qa == 0) return;
      param = (-qb - std::sqrt(disc)) / (2 * qa);
      if (param < 0 || param >= fraction) return;
      normal = (a + d * param) / r;
    } else {
      return;
    }
    if (param >= fraction) return;
    fraction = param;
    hit = v;
    hitNormal = t.getBasis() * normal;
  }

  btVector3 from, to;
  btScalar fraction = 1;
  PhysicsWorld::Impl::Volume* hit = nullptr;
  btVector3 hitNormal{0, 0, 0};
};

// Collects the colliders a trigger volume overlaps.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  OverlapCollector(PhysicsWorld::Impl& impl, const btCollisionObject* self)
      : impl(impl), self(self) {}
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int indexA,
                           const btCollisionObjectWrapper* b, int, int indexB) override {
    bool selfIsA = a->getCollisionObject() == self;
    const btCollisionObject* other = selfIsA ? b->getCollisionObject() : a->getCollisionObject();
    auto* v = impl.volumeOf(other, selfIsA ? indexB : indexA);
    if (v) found.push_back(v->collider);
    return 0;
  }
  PhysicsWorld::Impl& impl;
  const btCollisionObject* self;
  std::vector<Collider*> found;
};

// Runs `call` on every running component of the object.
template <class Fn>
void eachRunning(GameObject& o, Fn call) {
  const auto& comps = o.components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i]->isRunning()) {
      Component& c = *comps[i];
      c.engine().guard(c, "a physics callback", [&] { call(c); });
    }
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  // Colliders without a body are moved only by sync(), which updates their
  // bounds itself; each step need not touch them all.
  impl_->world.setForceUpdateAllAabbs(false);
  sceneLoaded();
}

PhysicsWorld::~PhysicsWorld() = default;

double PhysicsWorld::fixedStep() const {
  const auto& s = engine_.sceneSettings();
  if (s.contains("physicsStep") && s["physicsStep"].is_number()) {
    double h = s["physicsStep"].get<double>();
    if (h > 0) return h;
  }
  return 0.02;
}

void PhysicsWorld::sceneLoaded() {
  glm::vec3 g(0.0f, -9.81f, 0.0f);
  const auto& s = engine_.sceneSettings();
  if (s.contains("gravity") && s["gravity"].is_array() && s["gravity"].size() == 3)
    for (int i = 0; i < 3; ++i)
      if (s["gravity"][i].is_number()) g[i] = s["gravity"][i].get<float>();
  impl_->world.setGravity(bt(g));
  accumulator_ = 0.0;
}

void PhysicsWorld::colliderChanged(Collider& c, bool running) {
  Impl& m = *impl_;
  if (running) {
    auto v = std::make_unique<Impl::Volume>();
    v->collider = &c;
    m.order.push_back(v.get());
    m.volumes[&c] = std::move(v);
  } else {
    auto it = m.volumes.find(&c);
    if (it == m.volumes.end()) return;
    // Out of Bullet's world now; a body it was part of is made again, without
    // it, at the next sync, which every ray cast and step begins with.
    m.removeStandalone(*it->second);
    m.goneColliders.insert(&c);
    it->second->retired = true;
    m.retiredVolumes.push_back(std::move(it->second));
    m.volumes.erase(it);
  }
  m.structureDirty = true;
}

void PhysicsWorld::rigidbodyChanged(Rigidbody& rb, bool running) {
  Impl& m = *impl_;
  if (running) {
    auto b = std::make_unique<Impl::Body>();
    b->rigidbody = &rb;
    m.bodies[&rb] = std::move(b);
  } else {
    auto it = m.bodies.find(&rb);
    if (it == m.bodies.end()) return;
    // Its colliders find their new owner at the next sync.
    m.removeBody(*it->second);
    it->second->retired = true;
    m.retiredBodies.push_back(std::move(it->second));
    m.bodies.erase(it);
  }
  m.structureDirty = true;
}

void PhysicsWorld::sync() {
  Impl& m = *impl_;
  bool structural = m.structureDirty;
  if (structural) m.rebuildStructure();
  std::uint64_t epoch = GameObject::transformEpoch();
  if (!structural && epoch == m.epoch) return;
  m.epoch = epoch;
  m.syncTransforms();
}

std::optional<RayHit> PhysicsWorld::raycast(const Ray& ray) {
  sync();
  Impl& m = *impl_;
  glm::vec3 dir = glm::normalize(ray.direction);
  // Unlimited length in effect: the ray runs until it leaves the box around
  // every collider. Shorter rays converge faster in Bullet's narrow phase.
  btVector3 lo, hi;
  m.broadphase.getBroadphaseAabb(lo, hi);
  float exit = std::numeric_limits<float>::max();
  for (int i = 0; i < 3; ++i) {
    if (dir[i] == 0.0f) continue;
    float a = (lo[i] - ray.origin[i]) / dir[i], b = (hi[i] - ray.origin[i]) / dir[i];
    exit = std::min(exit, std::max(a, b));
  }
  if (exit < 0.0f) return std::nullopt;
  float reach = exit + 1.0f;
  btVector3 from = bt(ray.origin), to = bt(ray.origin + dir * reach);
  NearestRay nearest(from, to);
  m.broadphase.rayTest(from, to, nearest);
  if (!nearest.hit) return std::nullopt;
  Impl::Volume* v = nearest.hit;
  RayHit hit;
  hit.collider = v->collider;
  hit.colliderObject = &v->collider->gameObject();
  hit.bodyObject = &v->bodyObject();
  hit.distance = nearest.fraction * reach;
  hit.point = ray.origin + dir * hit.distance;
  hit.normal = gl(nearest.hitNormal);
  return hit;
}

double PhysicsWorld::nextChangeIn() const {
  for (auto& [rb, b] : impl_->bodies)
    if (b->inWorld && !b->rigidbody->isKinematic) return 0.0;
  return Component::kNoChangeDue;
}

void PhysicsWorld::physicsPhase(double dt) {
  double h = fixedStep();
  accumulator_ += dt;
  // A little slack so that frame times summing to a step count as one.
  while (timeReached(accumulator_, h)) {
    accumulator_ -= h;
    step(h);
  }
}

void PhysicsWorld::step(double h) {
  Impl& m = *impl_;
  sync();
  btVector3 gravity = m.world.getGravity();
  for (auto& [rb, b] : m.bodies) {
    if (!b->inWorld || b->rigidbody->isKinematic) continue;
    Rigidbody& r = *b->rigidbody;
    b->body->setGravity(r.useGravity ? gravity : btVector3(0, 0, 0));
    if (r.pendingForce_ != glm::vec3(0.0f)) b->body->applyCentralForce(bt(r.pendingForce_));
    if (r.pendingTorque_ != glm::vec3(0.0f)) b->body->applyTorque(bt(r.pendingTorque_));
    r.pendingForce_ = r.pendingTorque_ = glm::vec3(0.0f);
  }
  m.world.stepSimulation(static_cast<btScalar>(h), 0, static_cast<btScalar>(h));
  ++steps_;

  // Dynamic bodies' new poses go back to their objects.
  for (auto& [rb, b] : m.bodies) {
    if (!b->inWorld || b->rigidbody->isKinematic) continue;
    const btTransform& t = b->body->getWorldTransform();
    GameObject& o = b->rigidbody->gameObject();
    o.setPosition(gl(t.getOrigin()));
    o.setRotation(gl(t.getRotation()));
    b->position = o.position();
    b->rotation = o.rotation();
  }
  sync();

  // Bodies in contact, each pair once.
  std::vector<std::pair<ObjectRef, ObjectRef>> touching;
  std::set<std::pair<GameObject*, GameObject*>> seen;
  for (int i = 0; i < m.dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* pm = m.dispatcher.getManifoldByIndexInternal(i);
    if (pm->getNumContacts() == 0) continue;
    const btCollisionObject* a = pm->getBody0();
    const btCollisionObject* b = pm->getBody1();
    if (!a->hasContactResponse() || !b->hasContactResponse()) continue;
    GameObject* oa = &m.bodyObjectOf(a);
    GameObject* ob = &m.bodyObjectOf(b);
    if (oa == ob) continue;
    if (!seen.insert(std::minmax(oa, ob)).second) continue;
    touching.emplace_back(oa, ob);
  }

  // Overlaps with trigger volumes that began in this step.
  struct Entered {
    ObjectRef trigger, triggerBody, other, otherBody;
  };
  std::vector<Entered> entered;
  for (Impl::Volume* t : m.order) {
    if (!t->collider->isTrigger || !t->standalone()) continue;
    OverlapCollector overlaps(m, t->object.get());
    m.world.contactTest(t->object.get(), overlaps);
    std::vector<Collider*> now = overlaps.found;
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::erase_if(now, [&](Collider* c) { return &c->bodyObject() == &t->bodyObject(); });
    for (Collider* c : now) {
      if (std::binary_search(t->inside.begin(), t->inside.end(), c)) continue;
      // Two triggers see each other: report the pair once.
      if (c->isTrigger && c < t->collider) {
        auto it = m.volumes.find(c);
        if (it != m.volumes.end() && it->second->standalone()) continue;
      }
      entered.push_back(
          {&t->collider->gameObject(), &t->bodyObject(), &c->gameObject(), &c->bodyObject()});
    }
    t->inside = std::move(now);
  }

  for (auto& pair : touching) {
    const ObjectRef &a = pair.first, &b = pair.second;
    if (a && b) eachRunning(*a, [&](Component& c) { c.onTouchingBody(*b); });
    if (a && b) eachRunning(*b, [&](Component& c) { c.onTouchingBody(*a); });
  }
  auto tell = [](const ObjectRef& self, const ObjectRef& selfBody, const ObjectRef& other) {
    if (!other) return;
    if (self) eachRunning(*self, [&](Component& c) { c.onTriggerEntered(*other); });
    if (selfBody && selfBody != self.get())
      eachRunning(*selfBody, [&](Component& c) { c.onTriggerEntered(*other); });
  };
  for (auto& e : entered) {
    tell(e.trigger, e.triggerBody, e.other);
    tell(e.other, e.otherBody, e.trigger);
  }
}

glm::vec3 PhysicsWorld::velocityOf(const Rigidbody& rb) const {
  auto it = impl_->bodies.find(&rb);
  if (it == impl_->bodies.end() || !it->second->body) return glm::vec3(0.0f);
  return gl(it->second->body->getLinearVelocity());
}

void PhysicsWorld::setVelocityOf(Rigidbody& rb, const glm::vec3& v) {
  sync();
  auto it = impl_->bodies.find(&rb);
  if (it == impl_->bodies.end() || !it->second->body) return;
  it->second->body->setLinearVelocity(bt(v));
}

glm::vec3 PhysicsWorld::angularVelocityOf(const Rigidbody& rb) const {
  auto it = impl_->bodies.find(&rb);
  if (it == impl_->bodies.end() || !it->second->body) return glm::vec3(0.0f);
  return gl(it->second->body->getAngularVelocity());
}

}  // namespace pb
