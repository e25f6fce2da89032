#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/input/gesture_events.h"
#include "platform/input/gesture_subscription.h"
#include "platform/ui/ui_callback.h"

namespace pb {

class UISprite;

// A button that confirms only after sustained effort: a bar fills while the
// button is held (2 per second of charging) or in bursts of 0.29 when it is
// tapped quickly, and drains back when the effort stops. A full bar plays
// the confirmation sound on the parent's sound source, empties and runs the
// callbacks. Fingers reach it through the gesture events; the hit test looks
// through the UI camera. While more than one finger is on the button (a
// palm), the bar does not grow.
class UIFilledButton : public Component {
 public:
  ObjectRef mySprite;                      // the object with the bar's UISprite
  std::string Click1;                      // tap, and a press that starts an empty bar
  std::string Click2;                      // the bar is full
  std::vector<UICallback> onChargingDone;  // run in order at every completion

  void OnMultiTap(const TapEvent& tap);
  void OnCharging(const ChargeEvent& charge);
  void OnChargeEnd(const ChargeEvent& charge);
  // A burst of 29 steps of 0.01, one per 0.01 s (at least a frame), then a drain.
  Routine ClickCharge();
  // Drains 0.01 per step until empty, unless some fill starts again.
  Routine RemoveCharges();

  float fill() const;  // the bar's fill amount, 0..1
  bool charging() const { return OnCharge; }

  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  UISprite* bar() const;
  void setFill(float amount);
  bool hits(glm::vec2 screen);
  bool palmOn();
  void complete();
  void playOn(GameObject* object, const std::string& clip);

  ObjectRef GUICamera;  // the UI camera's object, found at start
  bool OnCharge = false;
  GestureSubscription gestures_{*this};
};

}  // namespace pb
