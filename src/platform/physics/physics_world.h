#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>

#include "platform/core/engine_system.h"
#include "platform/core/fwd.h"
#include "platform/physics/ray.h"

namespace pb {

class Collider;
class Rigidbody;

// The nearest collider a ray hit.
struct RayHit {
  Collider* collider = nullptr;          // the collider that was hit
  GameObject* colliderObject = nullptr;  // the object carrying that collider
  GameObject* bodyObject = nullptr;      // its rigid body's object, or colliderObject
  glm::vec3 point{0.0f};                 // world position of the hit
  glm::vec3 normal{0.0f};                // surface normal at the hit, world space
  float distance = 0.0f;                 // from the ray's origin, world units
};

// The physics scene, built on Bullet: colliders and rigid bodies of the
// running components, stepped with a fixed time step from the frame loop.
//
// Each frame's physics phase runs as many fixed steps as the frame time
// covers (0.02 s each unless the scene settings give "physicsStep"; gravity
// is (0, -9.81, 0) unless they give "gravity" [x, y, z]). Before each step
// the objects' current world transforms are pushed to Bullet; after it the
// dynamic bodies' transforms are written back to their objects, then
// Component::onTouchingBody runs for each pair of bodies in contact (once per
// step per body touched) and Component::onTriggerEntered for each overlap with
// a trigger volume that began in that step. The callbacks run on the
// components of the body's object (the rigid body's object, or the
// collider's own object); trigger callbacks run on both objects of the pair.
class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  SystemOrder order() const override { return SystemOrder::Physics; }

  // The nearest collider along the ray, of unlimited length, or nothing.
  // Trigger volumes are hit too; switched-off colliders never are. Objects
  // moved since the last query are brought up to date first.
  std::optional<RayHit> raycast(const Ray& ray);

  double fixedStep() const;  // seconds per physics step
  // The most steps one frame takes: what a long frame (or a tiny scene step)
  // leaves over is dropped, and the world runs slower for that frame rather
  // than the frame running ever longer to catch up.
  static constexpr int kMaxStepsPerFrame = 10;
  int stepsTaken() const { return steps_; }

  // Brings Bullet up to date with the objects (cheap when nothing moved).
  void sync();

  void physicsPhase(double dt) override;
  // Every frame while a body that physics moves is in the world.
  double nextChangeIn() const override;
  void sceneLoaded() override;

  // Used by the components.
  void colliderChanged(Collider& c, bool running);
  void rigidbodyChanged(Rigidbody& rb, bool running);
  glm::vec3 velocityOf(const Rigidbody& rb) const;
  glm::vec3 angularVelocityOf(const Rigidbody& rb) const;

  struct Impl;

 private:
  void step(double h);
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
  double accumulator_ = 0.0;
  int steps_ = 0;
};

}  // namespace pb
