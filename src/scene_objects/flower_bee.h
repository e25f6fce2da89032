#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/object_ref.h"
#include "scene_objects/tap_figure.h"

namespace pb {

// A bee that rests until it is touched (or something enters its trigger),
// then flies to a flower picked at random, half of the time by way of a point
// in the air, and settles above it. It steps 2 units a frame, faces the way
// it flies, and plays its flying clip with its buzz while on the wing and its
// resting clip when it sits. A touch reaches it both from the touch list,
// every frame a finger lands on it or moves over it, and from the tap event.
class FlowerBee : public TapFigure {
 public:
  ObjectRef flowers;          // its children are the flowers it lands above
  ObjectRef airPoints;        // its children are the points it may pass on the way
  std::string StartClipName;  // sprite clip replayed while it flies
  std::string DoneClipName;   // sprite clip replayed while it rests; empty: none
  int XposChange = 0;         // added to a flower's x for the landing point
  int YposChange = 120;       // added to a flower's y for the landing point

  // The polling form: the reaction for every touch that began or moved on the bee.
  void TapSelect();
  using TapFigure::TapSelect;  // the reaction to one screen point
  // Picks the next flower, and half of the time an air point before it.
  void SetNextTarget();
  void PlayAnimation();
  void Fly();

  bool flying() const { return flying_; }
  const glm::vec3& targetPosition() const { return target_; }
  const glm::vec3& airPosition() const { return airPoint_; }
  int targetsChosen() const { return targetsChosen_; }  // since the start

  // Both containers must be set and hold at least one child.
  void checkScene() const;
  void start() override;
  void update() override;
  void onTriggerEntered(GameObject& other) override;

 private:
  void tapped(GameObject& figure) override;
  void UpdateNextFlowerPos();
  void UpdateNextAirPos();
  void face(bool halfTurn);

  glm::vec3 target_{0.0f};    // landing point of the current or last flight
  glm::vec3 airPoint_{0.0f};  // air point still to pass; zero: none
  bool flying_ = false;
  int targetsChosen_ = 0;
};

}  // namespace pb
