#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace pb {

// An item that swells a little when a finger lands on it or moves over it,
// then shrinks back exactly to its size, with its sound (not restarted while
// it sounds) and optionally a copy of a template just in front of it. Reads
// the touch list itself; touches are ignored while a zoom runs.
class ZoomItemOnTouch : public Component {
 public:
  int PercentZoom = 15;                 // growth, percent of the x scale at the touch
  float speed = 2;                      // scale change per second is 0.1 x speed
  ObjectRef gameObjectToStart;          // template copied at each touch; none: no copy
  float gameObjectToStartRoationY = 0;  // y of the copy's raw quaternion rotation

  // Scans this frame's fresh and moving touches and starts a zoom on a hit.
  void TapSelect();
  // Advances a running zoom by one frame.
  void PlayZoomAnim();

  bool zooming() const { return Anim; }

  void start() override;
  void update() override;
  // Every frame while it zooms; otherwise it answers only touches.
  double nextChangeIn() const override { return Anim ? 0.0 : kNoChangeDue; }

 private:
  ObjectRef myObject;
  bool Anim = false;
  bool MaxZoomDone = false;
  glm::vec3 OrginalSize{0.0f};
  ObjectRef myHitItem;  // the object the touch that started the zoom hit
};

}  // namespace pb
