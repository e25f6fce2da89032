/*
 * Answers a ray cast with the nearest box or ball. raycast works out how far the ray must run,
 * Bullet's broadphase passes candidates to NearestRay::process, and test keeps the closest hit as
 * a fraction of the ray. That fraction times the ray's length gives the distance.
 */
#include <algorithm>
#include <limits>

#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"

namespace pb {
namespace {

// Finds the nearest collider along a ray: Bullet's broadphase picks the
// candidates, and each box or ball is tested exactly in its own frame (no
// iterative convex cast, and no hit from a ray that starts inside).
struct NearestRay : btBroadphaseRayCallback {
  // Prepares what Bullet's bounding box test reads: inverse direction, signs and ray length. A
  // zero component gets a huge inverse in place of a division by zero.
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
      // The members are tested one by one, so the hit names a single collider and not the whole
      // body.
      for (auto* v : body->members) test(v, v->shape.get(), t * v->relative);
    }
    return true;
  }

  void test(PhysicsWorld::Impl::Volume* v, const btCollisionShape* shape, const btTransform& t) {
    // In the shape's own frame a box is axis-aligned and a ball sits at the origin. Fractions
    // along the ray are the same in both frames.
    btVector3 a = t.invXform(from), b = t.invXform(to);
    // btRayAabb takes `param` as the farthest fraction allowed, so starting from the best hit so
    // far rejects boxes behind it.
    btScalar param = fraction;
    btVector3 normal;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      // An outcode of 0 means the ray starts inside the box.
      if (btOutcode(a, half) == 0) return;
      if (!btRayAabb(a, b, -half, half, param, normal)) return;
    } else if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
      btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
      btVector3 d = b - a;
      // Solves |a + d * param| = r. From x = -3 to x = 1 with r = 1: qa = 16, qb = -24, qc = 8,
      // disc = 64, so param = (24 - 8) / 32 = 0.5, which is x = -1, the near side.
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

}  // namespace

std::optional<RayHit> PhysicsWorld::raycast(const Ray& ray) {
  sync();
  Impl& m = *impl_;
  glm::vec3 dir = glm::normalize(ray.direction);
  // Unlimited length in effect: the ray runs until it leaves the box around
  // every collider. Shorter rays converge faster in Bullet's narrow phase.
  btVector3 lo, hi;
  m.broadphase.getBroadphaseAabb(lo, hi);
  float exit = std::numeric_limits<float>::max();
  // The ray is past the box once it passes the far plane of any axis, hence the smallest of the
  // far values. From the origin along +x in a box from -10 to 10, exit is 10 and reach 11.
  for (int i = 0; i < 3; ++i) {
    if (dir[i] == 0.0f) continue;
    float a = (lo[i] - ray.origin[i]) / dir[i], b = (hi[i] - ray.origin[i]) / dir[i];
    exit = std::min(exit, std::max(a, b));
  }
  // The whole box lies behind the origin.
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
  // `dir` has length 1, so a fraction of 0.5 on a reach of 11 is a distance of 5.5.
  hit.distance = nearest.fraction * reach;
  hit.point = ray.origin + dir * hit.distance;
  hit.normal = gl(nearest.hitNormal);
  return hit;
}

}  // namespace pb
