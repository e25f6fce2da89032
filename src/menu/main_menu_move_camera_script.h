#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/input/gesture_events.h"
#include "platform/input/gesture_subscription.h"

namespace pb {

// Scrolls the menu camera sideways: it follows a one-finger drag anywhere on
// the screen, glides on with a speed that decays by (1 - 3 x frame time) per
// frame (a finger resting on the screen holds it), may run up to 100 units
// past either bound and rest there, and beyond that margin is pulled back
// just inside the bound (z back to -10) while drags are ignored.
class MainMenuMoveCameraScript : public Component {
 public:
  float orbitSpeedModifier = 1.0f;  // camera units per frame for each pixel of drag movement
  float MinX = -400.0f;             // left bound of the camera's world x
  float MaxX = 1000.0f;             // right bound of the camera's world x
  float speed = 2.0f;               // spring-back step: frame time + speed units per frame

  void OnDrag(const DragEvent& drag);

  void start() override;
  void update() override;
  // Every frame while it glides or springs back.
  double nextChangeIn() const override;
  void onEnable() override;
  void onDisable() override;

  glm::vec2 glideVelocity() const { return orbitSpeed; }
  bool springingBack() const { return MoveBack; }

  static constexpr float kOvershoot = 100.0f;    // world units past a bound before spring-back
  static constexpr float kSpringInset = 10.0f;   // spring-back target inside the bound
  static constexpr float kSpringDepth = -10.0f;  // camera z the spring-back returns to
  // World units per frame below which a glide counts as ended: all that is
  // left of it moves the camera by less than a quarter of a pixel.
  static constexpr float kGlideAtRest = 0.01f;

 private:
  glm::vec2 orbitSpeed{0.0f};  // last drag movement x gain, decaying
  bool MoveBack = false;       // the spring-back is engaged
  GestureSubscription gestures_{*this};
};

}  // namespace pb
