/*
 * Moves the menu camera by one speed, orbitSpeed, which drags overwrite and update() applies and
 * decays each frame. MoveBack switches update() from gliding to the spring, which discards that
 * speed.
 */
#include "menu/main_menu_move_camera_script.h"

#include <cmath>

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"
#include "platform/input/gesture_hub.h"

namespace pb {

PB_COMPONENT(MainMenuMoveCameraScript) {
  c.field("orbitSpeedModifier", &MainMenuMoveCameraScript::orbitSpeedModifier);
  c.field("MinX", &MainMenuMoveCameraScript::MinX);
  c.field("MaxX", &MainMenuMoveCameraScript::MaxX);
  c.field("speed", &MainMenuMoveCameraScript::speed);
}

void MainMenuMoveCameraScript::start() { engine().app().targetFrameRate = 60; }

void MainMenuMoveCameraScript::onEnable() {
  gestures_.listen(&GestureHub::drag, &MainMenuMoveCameraScript::OnDrag);
}

void MainMenuMoveCameraScript::onDisable() { gestures_.withdraw(); }

void MainMenuMoveCameraScript::OnDrag(const DragEvent& drag) {
  orbitSpeed = drag.delta * orbitSpeedModifier;
}

// Mirrors the tests in update(), so a change to the spring there belongs here too. With MaxX 1000,
// a camera resting at 1050 reports no change due, while 1101 asks for the next frame.
double MainMenuMoveCameraScript::nextChangeIn() const {
  float x = gameObject().position().x;
  bool springs =
      (MoveBack && (x < MinX || x > MaxX)) || x < MinX - kOvershoot || x > MaxX + kOvershoot;
  return springs || std::abs(orbitSpeed.x) >= kGlideAtRest ? 0.0 : kNoChangeDue;
}

void MainMenuMoveCameraScript::update() {
  GameObject& camera = gameObject();
  const float dt = static_cast<float>(engine().clock().deltaTime);
  // A finger resting on the screen holds the strip: drags come only while a
  // finger moves, and no glide runs on under a still one.
  for (const Touch& t : engine().input().touches)
    if (t.phase == TouchPhase::Stationary) orbitSpeed = glm::vec2(0.0f);
  // MoveBack stays set through the margin: once past 1100 the camera is still pulled at 1050,
  // where it could otherwise rest.
  if (camera.position().x < MinX - kOvershoot || camera.position().x > MaxX + kOvershoot)
    MoveBack = true;

  float x = camera.position().x;
  if (MoveBack && (x < MinX || x > MaxX)) {
    float targetX = x < MinX ? MinX + kSpringInset : MaxX - kSpringInset;
    glm::vec3 p = camera.position();
    camera.setPosition(stepToward(p, {targetX, p.y, kSpringDepth}, dt + speed));
    orbitSpeed = glm::vec2(0.0f);
    return;
  }
  MoveBack = false;
  // The minus sign makes the pictures follow the finger: a drag to the right moves the camera
  // left.
  camera.setPosition(camera.toWorldPoint({-orbitSpeed.x, 0.0f, 0.0f}));
  // At 60 frames per second this keeps 0.95 of the speed per frame.
  orbitSpeed *= 1.0f - 3.0f * dt;
}

}  // namespace pb
