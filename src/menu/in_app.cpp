/*
 * Turns taps into a scene change: both gestures lead to TapSelect, which looks for a level picture
 * under the finger, and LoadLevel saves the camera's x before it switches scene. The hub's taps
 * arrive only between onEnable and onDisable.
 */
#include "menu/in_app.h"

#include "menu/level.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/camera.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"
#include "platform/services/preferences.h"
#include "shell/level_handoff.h"

namespace pb {

PB_COMPONENT(InApp) {}

void InApp::onEnable() {
  gestures_.listen(&GestureHub::shortTap, &InApp::OnShortTap)
      .listen(&GestureHub::doubleTap, &InApp::OnDoubleTap);
}

void InApp::onDisable() { gestures_.withdraw(); }

void InApp::OnShortTap(glm::vec2 screen) { TapSelect(screen); }

void InApp::OnDoubleTap(glm::vec2 screen) { TapSelect(screen); }

void InApp::TapSelect(glm::vec2 screen) {
  GameObject* hit = hitTestCollider(engine(), screen);
  // Only the nearest collider is asked, so one without a Level hides a picture behind it.
  if (hit && hit->get<Level>()) LoadLevel(*hit);
}

void InApp::LoadLevel(GameObject& level) {
  Engine& e = engine();
  if (Camera* camera = Camera::main(e)) {
    e.prefs().setFloat(kCameraXPosKey, camera->gameObject().position().x);
    e.prefs().save();
  }
  if (!e.findWithTag(kCarrierTag)) {
    e.loadScene(level.name());
    return;
  }
  handOffToLevel(e, level.name());
}

}  // namespace pb
