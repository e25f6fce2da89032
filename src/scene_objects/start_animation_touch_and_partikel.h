#pragma once

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace pb {

// A frame-animated figure that puffs dust from its child "dust" when a finger
// lands on it or moves over it, and keeps its clip repeating for as long as
// the dust lasts. Reads the touch list itself every frame.
class StartAnimationTouchAndPartikel : public Component {
 public:
  // The reaction to this frame's fresh and moving touches.
  void TapSelect();

  void start() override;
  void update() override;
  double nextChangeIn() const override {
    return kNoChangeDue;
  }  // answers only touches and its dust

 private:
  ObjectRef me;
};

}  // namespace pb
