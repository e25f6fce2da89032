#pragma once

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace pb {

// Fits the main camera to the screen's shape once, when the scene starts:
// one of four bands of width-over-height picks the visible height, and in the
// two wide bands a vertical camera shift and a background scale.
class DeviceCameraScript : public Component {
 public:
  float CameraView_Aspekt1_35 = 380.0f;  // orthographic size for aspect <= 1.34
  float CameraView_Aspekt1_5 = 350.0f;   // for 1.34 < aspect <= 1.5
  float CameraView_Aspekt1_7 = 300.0f;   // for 1.5 < aspect <= 1.86
  float BackgroundSizeAspekt1_7 = 0.5f;  // uniform local scale of BackGround in that band
  float CameraYOffset1_7 = 0.0f;         // world units added to the camera's y in that band
  float CameraView_Aspekt2_0 = 270.0f;   // for aspect > 1.86
  float BackgroundSizeAspekt2_0 = 0.5f;
  float CameraYOffset2_0 = 0.0f;
  ObjectRef BackGround;  // may be empty

  // Applies the framing for the current screen.
  void UpdateView();

  void start() override;
};

}  // namespace pb
