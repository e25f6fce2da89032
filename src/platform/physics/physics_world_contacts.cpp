/*
 * Turns the state of Bullet's world after a step into callbacks on game components. reportContacts
 * first collects touching pairs and newly begun trigger overlaps, and only then calls components,
 * so callbacks don't run while Bullet's manifolds or the volume list are being walked. The pairs
 * are held as ObjectRefs and tested again between callbacks. Each trigger's `inside` list carries
 * the overlaps from one step to the next.
 */
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world_impl.h"

namespace pb {
namespace {

// Collects the colliders a trigger volume overlaps.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  OverlapCollector(PhysicsWorld::Impl& impl, const btCollisionObject* self)
      : impl(impl), self(self) {}
  // Runs for each contact point, so one collider can land in `found` several times; reportContacts
  // removes the repeats. Either side may be `self`, so the other side and its child index are
  // picked together.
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
  // The size is read again on each turn because a callback may change the component list.
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i]->isRunning()) {
      Component& c = *comps[i];
      c.engine().guard(c, "a physics callback", [&] { call(c); });
    }
}

}  // namespace

// The user index says which type the user pointer has, so it must be tested before the cast. For a
// body, the child index selects the member, as members are kept in compound child order.
PhysicsWorld::Impl::Volume* PhysicsWorld::Impl::volumeOf(const btCollisionObject* o,
                                                         int childIndex) {
  if (o->getUserIndex() == kVolume) return static_cast<Volume*>(o->getUserPointer());
  auto* b = static_cast<Body*>(o->getUserPointer());
  // With three members, index 2 gives members[2], while -1 or 3 falls back to members[0]; a body
  // without members gives null.
  if (childIndex < 0 || childIndex >= static_cast<int>(b->members.size())) {
    return b->members.empty() ? nullptr : b->members.front();
  }
  return b->members[childIndex];
}

GameObject& PhysicsWorld::Impl::bodyObjectOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kVolume) return static_cast<Volume*>(o->getUserPointer())->bodyObject();
  return static_cast<Body*>(o->getUserPointer())->rigidbody->gameObject();
}

void PhysicsWorld::Impl::reportContacts() {
  // Bodies in contact, each pair once.
  std::vector<std::pair<ObjectRef, ObjectRef>> touching;
  // Pointers are stored smaller first, so (A, B) and (B, A) count as one pair even when several
  // manifolds join the two objects.
  std::set<std::pair<GameObject*, GameObject*>> seen;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(i);
    // Bullet can keep a manifold for a close pair that has no contact points.
    if (pm->getNumContacts() == 0) continue;
    const btCollisionObject* a = pm->getBody0();
    const btCollisionObject* b = pm->getBody1();
    if (!a->hasContactResponse() || !b->hasContactResponse()) continue;
    GameObject* oa = &bodyObjectOf(a);
    GameObject* ob = &bodyObjectOf(b);
    if (oa == ob) continue;
    if (!seen.insert(std::minmax(oa, ob)).second) continue;
    touching.emplace_back(oa, ob);
  }

  // Overlaps with trigger volumes that began in this step.
  struct Entered {
    ObjectRef trigger, triggerBody, other, otherBody;
  };
  std::vector<Entered> entered;
  for (Volume* t : order) {
    if (!t->collider->isTrigger || !t->standalone()) continue;
    OverlapCollector overlaps(*this, t->object.get());
    world.contactTest(t->object.get(), overlaps);
    std::vector<Collider*> now = overlaps.found;
    // Sorting serves both unique here and the binary search in `inside` at the next step.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::erase_if(now, [&](Collider* c) { return &c->bodyObject() == &t->bodyObject(); });
    for (Collider* c : now) {
      if (std::binary_search(t->inside.begin(), t->inside.end(), c)) continue;
      // Two triggers see each other: report the pair once.
      if (c->isTrigger && c < t->collider) {
        auto it = volumes.find(c);
        if (it != volumes.end() && it->second->standalone()) continue;
      }
      entered.push_back(
          {&t->collider->gameObject(), &t->bodyObject(), &c->gameObject(), &c->bodyObject()});
    }
    // Skipped pairs are stored too. A collider that leaves drops out here, so its return counts as
    // a new entry.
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
    // When the collider sits on the body's own object, that object is told only once.
    if (selfBody && selfBody != self.get())
      eachRunning(*selfBody, [&](Component& c) { c.onTriggerEntered(*other); });
  };
  for (auto& e : entered) {
    tell(e.trigger, e.triggerBody, e.other);
    tell(e.other, e.otherBody, e.trigger);
  }
}

}  // namespace pb
