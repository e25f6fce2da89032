/*
 * Turns touches into button clicks, following one finger at a time. The press remembers the
 * button's object and the finger; the release looks under the finger again and clicks only if it
 * finds the same button.
 */
#include "platform/ui/ui_input.h"

#include "platform/core/engine.h"
#include "platform/input/camera.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/ui_button.h"

namespace pb {

UIButton* UIInput::buttonAt(glm::vec2 screen) {
  Camera* gui = Camera::withTag(engine_, kGuiCameraTag);
  if (!gui) return nullptr;
  auto hit = engine_.service<PhysicsWorld>().raycast(gui->screenPointToRay(screen));
  if (!hit || !hit->colliderObject) return nullptr;
  auto* b = hit->colliderObject->get<UIButton>();
  // A switched-off button yields nullptr, and the ray does not go on to a button behind it.
  return b && b->isRunning() && b->isEnabled ? b : nullptr;
}

void UIInput::inputPhase() {
  for (const Touch& t : engine_.input().touches) {
    if (t.phase == TouchPhase::Began && !pressed_) {
      if (UIButton* b = buttonAt(t.position)) {
        pressed_ = b->gameObject().ref();
        finger_ = t.fingerId;
        b->pressed_ = true;
      }
      continue;
    }
    if (t.fingerId != finger_ || !pressed_) continue;
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
      auto* b = pressed_->get<UIButton>();
      // The press is cleared before the click, whose callbacks may load a scene or destroy the
      // button.
      pressed_.reset();
      finger_ = -1;
      if (!b) continue;
      b->pressed_ = false;
      if (t.phase == TouchPhase::Ended && buttonAt(t.position) == b) b->click();
    }
  }
}

}  // namespace pb
