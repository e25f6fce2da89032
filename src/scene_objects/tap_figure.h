#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/input/gesture_events.h"
#include "platform/input/gesture_subscription.h"

namespace pb {

// A figure that answers taps on itself: while enabled it hears every tap,
// and one whose nearest body (main camera) is its own object, from its first
// frame on, reaches tapped().
class TapFigure : public Component {
 public:
  void OnShortTap(const TapEvent& tap);
  // The reaction to one screen point (pixels).
  void TapSelect(glm::vec2 pos);

  void onEnable() override;
  void onDisable() override;
  void start() override;

 protected:
  // A tap landed on `figure`, this figure's object.
  virtual void tapped(GameObject& figure) = 0;
  // The figure's object once it has started, else nullptr.
  GameObject* self() const { return self_.get(); }

 private:
  ObjectRef self_;
  GestureSubscription gestures_{*this};
};

}  // namespace pb
