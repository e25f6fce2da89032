#pragma once

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace pb {

// A frame-animated figure that runs along a route of waypoints while its
// sprite animation plays, at its own random speed of 1.5 to 4.5 units a frame.
// A waypoint counts as reached within 20 units, which costs a frame without
// movement. At the end of the route the figure is removed, or starts the
// route again from where it is.
class StartRun : public Component {
 public:
  ObjectRef Route;               // its children, in child order, are the waypoints
  bool DestroyAfterMove = true;  // at the end: true removes the figure, false runs again

  float runSpeed() const { return speed_; }        // units per frame, drawn at start
  int waypointIndex() const { return waypoint_; }  // the waypoint being approached

  void start() override;
  void update() override;

 private:
  float speed_ = 1.0f;
  int waypoint_ = 0;
};

}  // namespace pb
