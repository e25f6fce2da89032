#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/object_ref.h"
#include "scene_objects/tap_figure.h"

namespace pb {

// A figure that tells a short story, one step per tap: each step has a tap
// clip, an idle clip and optionally a place to walk to. After the last step
// the story starts over, and a while later the figure jumps to a reset point
// and walks home. While a tap clip plays its collider is off, so taps pass
// through it. A list shorter than the story reads its missing entries as
// empty: an empty clip name, or (0, 0, 0) for a place.
class TapStoryFigure : public TapFigure {
 public:
  std::vector<std::string> PlayOnTouch;  // tap clip of each step; empty: taps there do nothing
  std::vector<std::string> PlayDefault;  // idle clip of each step
  std::vector<glm::vec3> MovetoPos;      // world position walked to per step; (0,0,0): stay
  float MoveSpeed = 20;                  // world units per second
  float ResetPosition = 3;               // steps in a story; below 1 counts as 1
  glm::vec3 ResetPos{0.0f};              // world position the reset jumps to
  float ResetTimer = 10;                 // seconds from the end of a story to its reset

  // The delayed reset, run by the scheduled call "ResetImagePos".
  void ResetImagePos();

  int playPos() const { return step_; }
  const glm::vec3& targetPos() const { return target_; }

  void start() override;
  void update() override;
  // Every frame while it walks to its target or has a step pending.
  double nextChangeIn() const override;

 private:
  void tapped(GameObject& figure) override;
  void setColliderEnabled(bool on);
  // The clip's hop rides on top of the walk: the figure's own place is its
  // position without what an additive clip adds.
  glm::vec3 addedByClip() const;
  glm::vec3 ownPosition() const;
  void setOwnPosition(const glm::vec3& world);

  int step_ = 0;
  glm::vec3 home_{0.0f};
  glm::vec3 target_{0.0f};
  bool colliderOffPending_ = false;  // a tap clip started during this frame's input
};

}  // namespace pb
