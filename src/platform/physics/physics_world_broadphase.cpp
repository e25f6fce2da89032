#include <new>
#include <vector>

#include "platform/physics/physics_world_impl.h"

namespace pb {
namespace {

// One balanced tree over the given subtrees, joined two by two; the boxes of
// the joins are the unions of their halves.
btDbvtNode* joined(std::vector<btDbvtNode*>& nodes) {
  while (nodes.size() > 1) {
    size_t kept = 0;
    for (size_t i = 0; i + 1 < nodes.size(); i += 2) {
      // Allocated as Bullet allocates its nodes: the tree frees it.
      auto* node = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
      node->parent = nullptr;
      node->childs[0] = nodes[i];
      node->childs[1] = nodes[i + 1];
      nodes[i]->parent = node;
      nodes[i + 1]->parent = node;
      Merge(nodes[i]->volume, nodes[i + 1]->volume, node->volume);
      nodes[kept++] = node;
    }
    if (nodes.size() % 2) nodes[kept++] = nodes.back();
    nodes.resize(kept);
  }
  return nodes.empty() ? nullptr : nodes.front();
}

// Adds to the pair cache a pair of each body leaf met with the arriving proxy.
struct PairWithBodies : btDbvt::ICollide {
  explicit PairWithBodies(btOverlappingPairCache& cache) : cache(cache) {}
  void Process(const btDbvtNode* leaf) override {
    cache.addOverlappingPair(static_cast<btBroadphaseProxy*>(leaf->data), arrival);
  }
  btOverlappingPairCache& cache;
  btBroadphaseProxy* arrival = nullptr;
};

}  // namespace

// Bullet's broadphase keeps its proxies in a tree of boxes that takes one
// leaf at a time: each new leaf walks down from the root towards the nearest
// box, then looks for pairs among every leaf its box overlaps, and at the
// first step every fixed collider's box is widened by the contact margin,
// which moves its leaf and looks for pairs once more. Colliders in a line or
// in one place make that tree a chain and overlap each other, so taken one
// at a time n of them cost n² — though fixed colliders never pair with each
// other. Here they come in together: each one into an empty tree (no walk,
// no search), with the box the first step would give it; then one balanced
// tree is made of them and the leaves already there, and each looks for
// pairs among the moving bodies alone.
bool PhysicsWorld::Impl::addArrivals() {
  std::erase_if(arriving, [](Volume* v) { return !v->standalone(); });
  if (arriving.empty()) return false;
  btDbvt& tree = broadphase.m_sets[0];
  btDbvtNode* before = tree.m_root;
  const bool deferred = broadphase.m_deferedcollide;
  broadphase.m_deferedcollide = true;  // no pair search as each one comes in
  std::vector<btDbvtNode*> leaves;
  leaves.reserve(arriving.size() + 1);
  for (Volume* v : arriving) {
    tree.m_root = nullptr;
    world.addCollisionObject(v->object.get());
    world.updateSingleAabb(v->object.get());  // the box with the contact margin
    leaves.push_back(static_cast<btDbvtProxy*>(v->object->getBroadphaseHandle())->leaf);
  }
  if (before) leaves.push_back(before);
  tree.m_root = joined(leaves);
  tree.optimizeTopDown();
  broadphase.m_deferedcollide = deferred;

  // The moving bodies in the order of Bullet's world, so that pairs come in
  // the same order in every run; their tree is made as the one above.
  btDbvt moving;
  leaves.clear();
  const btCollisionObjectArray& all = world.getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i) {
    if (all[i]->isStaticOrKinematicObject() || !all[i]->getBroadphaseHandle()) continue;
    auto* proxy = static_cast<btDbvtProxy*>(all[i]->getBroadphaseHandle());
    moving.m_root = nullptr;
    leaves.push_back(moving.insert(proxy->leaf->volume, proxy));
  }
  moving.m_root = joined(leaves);
  if (moving.m_root) {
    moving.optimizeTopDown();
    PairWithBodies pairs(*broadphase.getOverlappingPairCache());
    for (Volume* v : arriving) {
      auto* proxy = static_cast<btDbvtProxy*>(v->object->getBroadphaseHandle());
      pairs.arrival = proxy;
      moving.collideTV(moving.m_root, proxy->leaf->volume, pairs);
    }
  }
  arriving.clear();
  return true;
}

}  // namespace pb
