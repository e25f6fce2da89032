/*
 * Keeps a Bullet world in step with the running colliders and rigid bodies. Both register through
 * the Changed methods, which mark the structure dirty; the next sync() sorts volumes into compound
 * bodies and standalone objects, then pushes moved transforms. physicsPhase cuts frame time into
 * fixed steps, and a step runs sync, Bullet, the write-back of dynamic poses, sync again, then the
 * contact reports. Volumes and bodies that leave are held as retired until a rebuild has dropped
 * the pointers to them. Whatever is out of range is parked and tried again at later syncs.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world_impl.h"

namespace pb {
namespace {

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

PhysicsWorld::Impl::~Impl() {
  for (auto& [rb, b] : bodies) removeBody(*b);
  for (auto& [c, v] : volumes) removeStandalone(*v);
}

PhysicsWorld::Impl::Body* PhysicsWorld::Impl::ownerOf(const Collider& c) {
  Rigidbody* rb = c.attachedRigidbody();
  if (!rb) return nullptr;
  auto it = bodies.find(rb);
  return it == bodies.end() ? nullptr : it->second.get();
}

void PhysicsWorld::Impl::removeStandalone(Volume& v) {
  if (!v.object) return;
  world.removeCollisionObject(v.object.get());
  v.object.reset();
}

void PhysicsWorld::Impl::removeBody(Body& b) {
  if (b.inWorld) world.removeRigidBody(b.body.get());
  b.inWorld = false;
}

// On return v is either parked without an object or has one waiting in arriving, which is not in
// Bullet's world until addArrivals() runs.
void PhysicsWorld::Impl::makeStandalone(Volume& v) {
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
  arriving.push_back(&v);  // into Bullet's world with the others, at addArrivals()
}

// True when the shape was replaced. The old one is freed here, so the caller must give the new one
// to the Bullet object that used it.
bool PhysicsWorld::Impl::refreshShape(Volume& v, const glm::vec3& scale) {
  glm::vec3 size = v.collider->shapeSize(scale);
  if (v.shape && size == v.size && v.center == v.collider->center) return false;
  v.size = size;
  v.center = v.collider->center;
  v.shape.reset(v.collider->makeShape(scale));
  v.shape->setUserPointer(&v);
  return true;
}

void PhysicsWorld::Impl::placeStandalone(Volume& v, const Pose& pose) {
  v.pose = pose;
  // The centre is scaled, then turned: an unrotated object at (10, 0, 0) with scale 2 and centre
  // (1, 0, 0) puts the shape at (12, 0, 0).
  glm::vec3 centre = pose.position + pose.rotation * (v.collider->center * pose.scale);
  v.object->setWorldTransform(transformOf(centre, pose.rotation));
}

btTransform PhysicsWorld::Impl::relativeTransform(const Volume& v, const Body& b,
                                                  const Pose& pose) {
  GameObject& bodyObject = b.rigidbody->gameObject();
  // The body's scale is left out, as the member's world scale is already in its shape and centre.
  // With the body at (5, 0, 0) turned 90 degrees about y and the member's centre at (5, 0, -2),
  // the child sits at (2, 0, 0).
  glm::quat bodyInverse = glm::inverse(bodyObject.rotation());
  glm::vec3 centre = pose.position + pose.rotation * (v.collider->center * pose.scale);
  return transformOf(bodyInverse * (centre - bodyObject.position()), bodyInverse * pose.rotation);
}

// Makes the compound and the Bullet body afresh from the member list. One member out of range
// parks the whole body; it then keeps its previous Bullet object, if it had one, so the velocity
// can carry over later.
void PhysicsWorld::Impl::buildBody(Body& b) {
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
  // Bullet takes mass 0 as immovable, so a dynamic body set to 0 or less gets 1e-6 and still
  // moves.
  float mass = rb.isKinematic ? 0.0f : std::max(rb.mass, 1e-6f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0 && !b.members.empty()) b.compound->calculateLocalInertia(mass, inertia);
  // Read from the old body before it is replaced, so that gaining or losing a collider does not
  // stop a body in flight.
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
    b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    b.body->setLinearVelocity(velocity);
    b.body->setAngularVelocity(spin);
  }
  if (b.members.empty()) return;  // nothing to collide with; it stays where it is
  b.body->setRestitution(b.members.front()->collider->restitution);
  b.body->setFriction(b.members.front()->collider->friction);
  world.addRigidBody(b.body.get());
  // Keeps the world's gravity from being written over the one step() gives the body according to
  // useGravity.
  b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.inWorld = true;
}

// Drops departed colliders' volumes from order and their addresses from the inside lists. The
// addresses are compared, not followed, as the colliders may be gone by now.
void PhysicsWorld::Impl::sweepRetired() {
  if (!goneColliders.empty()) {
    std::erase_if(order, [](Volume* v) { return v->retired; });
    for (Volume* t : order)
      std::erase_if(t->inside, [&](Collider* c) { return goneColliders.count(c) > 0; });
  }
  goneColliders.clear();
}

// Regroups the volumes under their present owners, then builds the bodies that are new or whose
// makeup changed. Members gather in next: if B of {A, B} has become a trigger by now, next is {A},
// which differs from members, and the body is rebuilt.
void PhysicsWorld::Impl::rebuildStructure() {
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
  bool balanced = addArrivals();
  for (auto& [rb, b] : bodies) {
    if (b->next != b->members) {
      b->members.swap(b->next);
      touched.insert(b.get());
    }
  }
  for (Body* b : touched) buildBody(*b);
  // Freed last, since until here a volume could still name a retired body as its owner and a
  // compound could hold a retired volume's shape.
  retiredBodies.clear();
  retiredVolumes.clear();
  // Bodies come in one by one, and a collider that goes leaves a hole; a
  // balanced tree keeps ray casts cheap.
  if (!balanced || !touched.empty()) broadphase.optimize();
}

void PhysicsWorld::Impl::syncTransforms() {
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
  addArrivals();  // volumes back in range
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
      // If the body moved, a member whose world pose stayed the same has still moved relative to
      // it, so it is not skipped.
      if (pose == v->pose && v->center == v->collider->center && !moved) continue;
      glm::vec3 size = v->collider->shapeSize(pose.scale);
      // A new size or centre needs a new shape, and a pose out of range needs parking; both are
      // left to buildBody. A plain move needs just a new child transform.
      if (size != v->size || v->center != v->collider->center || !inRange(pose, size)) {
        rebuild = true;
        break;
      }
      btTransform rel = relativeTransform(*v, b, pose);
      v->pose = pose;
      if (!(rel == v->relative)) {
        v->relative = rel;
        // The false puts off the compound's bounds, which recalculateLocalAabb() below works out
        // once for the members together.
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

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  // Colliders without a body are moved only by sync(), which updates their
  // bounds itself; each step need not touch them all.
  impl_->world.setForceUpdateAllAabbs(false);
  sceneLoaded();
}

PhysicsWorld::~PhysicsWorld() = default;

double PhysicsWorld::fixedStep() const { return engine_.sceneSettings().physicsStep; }

void PhysicsWorld::sceneLoaded() {
  impl_->world.setGravity(bt(engine_.sceneSettings().gravity));
  accumulator_ = 0.0;
}

// Registers or retires the collider's volume; shapes and ownership wait for the next rebuild. A
// collider switched off and on before then gets a new volume, and the retired one is swept.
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
    // Kept allocated because its volumes' owner pointers still lead to it, and rebuildStructure
    // reads this flag through them.
    it->second->retired = true;
    m.retiredBodies.push_back(std::move(it->second));
    m.bodies.erase(it);
  }
  m.structureDirty = true;
}

// The epoch lets a call return early when no transform has changed since the last walk over
// volumes and bodies; after a rebuild that walk runs regardless.
void PhysicsWorld::sync() {
  Impl& m = *impl_;
  bool structural = m.structureDirty;
  if (structural) m.rebuildStructure();
  std::uint64_t epoch = GameObject::transformEpoch();
  if (!structural && epoch == m.epoch) return;
  m.epoch = epoch;
  m.syncTransforms();
}

double PhysicsWorld::nextChangeIn() const {
  for (auto& [rb, b] : impl_->bodies)
    if (b->inWorld && !b->rigidbody->isKinematic) return 0.0;
  return Component::kNoChangeDue;
}

void PhysicsWorld::physicsPhase(double dt) {
  double h = fixedStep();
  // With 0.02 s steps, 0.05 s gives two steps and carries 0.01 s over. 0.5 s stops at ten steps
  // with 0.3 s left, which is then dropped.
  accumulator_ += dt;
  // A little slack so that frame times summing to a step count as one.
  for (int n = 0; n < kMaxStepsPerFrame && timeReached(accumulator_, h); ++n) {
    accumulator_ -= h;
    step(h);
  }
  if (timeReached(accumulator_, h)) accumulator_ = 0.0;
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
    // Cleared once applied: in a frame of three steps, a force set before the frame acts in the
    // first alone, unless it is added again in between.
    r.pendingForce_ = r.pendingTorque_ = glm::vec3(0.0f);
  }
  // Zero substeps make Bullet advance by h in one go, as physicsPhase already does the fixed-step
  // accounting.
  m.world.stepSimulation(static_cast<btScalar>(h), 0, static_cast<btScalar>(h));
  ++steps_;

  // Dynamic bodies' new poses go back to their objects.
  for (auto& [rb, b] : m.bodies) {
    if (!b->inWorld || b->rigidbody->isKinematic) continue;
    const btTransform& t = b->body->getWorldTransform();
    GameObject& o = b->rigidbody->gameObject();
    o.setPosition(gl(t.getOrigin()));
    o.setRotation(gl(t.getRotation()));
    // Read back from the object because a parent's transform can round the values. These must
    // equal what sync() will see, or the body would count as moved by game code.
    b->position = o.position();
    b->rotation = o.rotation();
  }
  // Volumes that follow a moved object, such as a trigger under a body, catch up before contacts
  // are reported.
  sync();

  m.reportContacts();
}

// Zero until a sync has built the Bullet body. One outside the world, parked or without colliders,
// still answers from its last Bullet object.
glm::vec3 PhysicsWorld::velocityOf(const Rigidbody& rb) const {
  auto it = impl_->bodies.find(&rb);
  if (it == impl_->bodies.end() || !it->second->body) return glm::vec3(0.0f);
  return gl(it->second->body->getLinearVelocity());
}

glm::vec3 PhysicsWorld::angularVelocityOf(const Rigidbody& rb) const {
  auto it = impl_->bodies.find(&rb);
  if (it == impl_->bodies.end() || !it->second->body) return glm::vec3(0.0f);
  return gl(it->second->body->getAngularVelocity());
}

}  // namespace pb
