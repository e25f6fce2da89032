/*
 * Chooses the main camera's framing from its aspect ratio, testing the bands from narrow to wide.
 * The two narrow bands set the orthographic size and return; the wide ones also move the camera
 * and scale the background.
 */
#include "shell/device_camera_script.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/camera.h"

namespace pb {

PB_COMPONENT(DeviceCameraScript) {
  c.field("CameraView_Aspekt1_35", &DeviceCameraScript::CameraView_Aspekt1_35)
      .field("CameraView_Aspekt1_5", &DeviceCameraScript::CameraView_Aspekt1_5)
      .field("CameraView_Aspekt1_7", &DeviceCameraScript::CameraView_Aspekt1_7)
      .field("BackgroundSizeAspekt1_7", &DeviceCameraScript::BackgroundSizeAspekt1_7)
      .field("CameraYOffset1_7", &DeviceCameraScript::CameraYOffset1_7)
      .field("CameraView_Aspekt2_0", &DeviceCameraScript::CameraView_Aspekt2_0)
      .field("BackgroundSizeAspekt2_0", &DeviceCameraScript::BackgroundSizeAspekt2_0)
      .field("CameraYOffset2_0", &DeviceCameraScript::CameraYOffset2_0)
      .field("BackGround", &DeviceCameraScript::BackGround)
      .op("UpdateView", &DeviceCameraScript::UpdateView);
}

void DeviceCameraScript::start() { UpdateView(); }

void DeviceCameraScript::UpdateView() {
  engine().app().targetFrameRate = 60;
  Camera* cam = Camera::main(engine());
  // The frame rate target above applies even when there is no main camera to fit.
  if (!cam) return;
  float a = cam->aspect();
  // The bound lies just above 4:3, so a 1024 x 768 screen, at about 1.333, falls in this band.
  if (a <= 1.34f) {
    cam->orthographicSize = CameraView_Aspekt1_35;
    return;
  }
  if (a <= 1.5f) {
    cam->orthographicSize = CameraView_Aspekt1_5;
    return;
  }
  // A 16:9 screen, at about 1.78, is in this band; 2:1 is beyond it.
  bool band17 = a <= 1.86f;
  cam->orthographicSize = band17 ? CameraView_Aspekt1_7 : CameraView_Aspekt2_0;
  GameObject& o = cam->gameObject();
  glm::vec3 p = o.position();
  // The shift is added to the current height, so each call in a wide band moves the camera by it.
  p.y += band17 ? CameraYOffset1_7 : CameraYOffset2_0;
  o.setPosition(p);
  if (GameObject* bg = BackGround.get()) {
    float s = band17 ? BackgroundSizeAspekt1_7 : BackgroundSizeAspekt2_0;
    bg->setLocalScale(glm::vec3(s));
  }
}

}  // namespace pb
