#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/object_ref.h"
#include "scene_objects/tap_figure.h"

namespace pb {

class BoneAnimator;

// A boat that crosses the scene for ever from right to left: once it has
// passed the end marker it reappears at the start marker's x. Every tap on it
// adds 15 units a second and speeds its bone clip up to match, and starts its
// sound unless that plays already; the extra speed lasts until the next
// wrap-around.
class BoatCrossing : public TapFigure {
 public:
  ObjectRef StartPos;                // marker whose world x is where the boat reappears
  ObjectRef EndPos;                  // marker whose world x it must pass to wrap around
  float MoveSpeed = 5;               // base speed, world units per second
  float ExtraSpeed = 1;              // added speed; +15 a tap, back to 1 at the wrap-around
  std::string ClipName = "default";  // bone clip it plays from the start

  // Both markers, a bone animator and its clip ClipName must be there.
  void checkScene() const;
  void start() override;
  void update() override;

 private:
  void tapped(GameObject& figure) override;
  void setClipSpeed();

  BoneAnimator* animator_ = nullptr;  // the boat object's, taken at start
};

}  // namespace pb
