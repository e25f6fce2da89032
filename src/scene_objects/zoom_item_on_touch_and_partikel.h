#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace pb {

// An item that swells and shrinks back like ZoomItemOnTouch, with a whole
// number speed, a dust puff from its child "dust", a sound that always starts
// again, and an unturned copy of a template just in front of it.
class ZoomItemOnTouchAndPartikel : public Component {
 public:
  int PercentZoom = 10;         // growth, percent of the x scale at the touch
  int speed = 100;              // scale change per second
  ObjectRef gameObjectToStart;  // template copied at each touch; none: no copy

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
