#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace pb {

// What sets the two zooming items apart.
struct ZoomStyle {
  float growthPerSpeed;  // scale change per second for each unit of the speed setting
  bool soundEveryTouch;  // true: the sound starts at every touch; false: not while it plays
  bool dust;             // a puff from the child "dust" at every touch
  bool turnedCopy;       // true: the copy gets copyTurnY's raw rotation; false: none
};

// An item that swells a little when a finger lands on it or moves over it,
// then shrinks back exactly to its size, with its sound and optionally a copy
// of a template just in front of it. Reads the touch list itself; touches are
// ignored while a zoom runs. The kinds below differ only in their ZoomStyle
// and in the type of their speed.
class ZoomReaction : public Component {
 public:
  int PercentZoom;              // growth, percent of the x scale at the touch
  ObjectRef gameObjectToStart;  // template copied at each touch; none: no copy
  float copyTurnY = 0;          // y of the copy's raw quaternion rotation (turnedCopy)

  bool zooming() const { return zooming_; }

  void start() override;
  void update() override;
  // Every frame while it zooms; otherwise it answers only touches.
  double nextChangeIn() const override { return zooming_ ? 0.0 : kNoChangeDue; }

 protected:
  ZoomReaction(const ZoomStyle& style, int percentZoom) : PercentZoom(percentZoom), style_(style) {}
  // The speed setting, whatever its type.
  virtual float speedSetting() const = 0;

 private:
  // Starts a zoom for each of this frame's fresh and moving touches on it.
  void startOnTouches();
  // One frame of the zoom: x and y grow by `step` while the x scale is at most
  // PercentZoom percent above the size at the touch, then shrink by `step`
  // until x is back at or below it, where the scale lands exactly on that size.
  void stepZoom();

  const ZoomStyle style_;
  ObjectRef item_;    // its own object, taken at start
  ObjectRef zoomed_;  // the object the touch that started the zoom hit
  glm::vec3 sizeAtTouch_{0.0f};
  bool zooming_ = false;
  bool shrinking_ = false;
};

// The scene kind "ZoomItemOnTouch": a gentle zoom whose sound does not start
// over itself, its copy turned by a setting.
class ZoomOnTouch : public ZoomReaction {
 public:
  ZoomOnTouch();
  float speed = 2;  // scale change per second is 0.1 x speed

 private:
  float speedSetting() const override { return speed; }
};

// The scene kind "ZoomItemOnTouchAndPartikel": a whole-number speed, a dust
// puff from its child "dust", a sound that always starts again, and an
// unturned copy.
class ZoomWithDustOnTouch : public ZoomReaction {
 public:
  ZoomWithDustOnTouch();
  int speed = 100;  // scale change per second

 private:
  float speedSetting() const override { return static_cast<float>(speed); }
};

}  // namespace pb
