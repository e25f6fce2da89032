#pragma once

#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/physics/ray.h"

namespace pb {

// An orthographic camera on its object. It looks along its object's +z axis
// (an unrotated camera at z = -10 sees the scene at z >= 0; smaller z is
// nearer to it) with world y up on the screen.
//
// Screen positions are pixels with the origin at the top left of the screen
// and y growing downwards: the convention of touches (input_state.h), of
// scripted input and of screenshots. This class is the one place that
// converts between them and world space; nothing else flips y.
//
// The main camera is the first running camera tagged "MainCamera"; the UI
// camera is tagged "GUICam".
class Camera : public Component {
 public:
  float orthographicSize = 5.0f;  // half the visible height, world units
  float depth = 0.0f;             // drawing order: lower depth is drawn first

  // Width over height of the screen (engine().input().screenWidth/Height).
  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  // Half the visible width and height, world units.
  glm::vec2 halfExtents() const;

  // The ray through a screen point, starting on the camera's plane (depth 0)
  // and running along the view direction.
  Ray screenPointToRay(glm::vec2 screen) const;
  // The screen point at which a world point is seen (its depth is dropped).
  glm::vec2 worldToScreenPoint(const glm::vec3& world) const;
  // The screen pixels a world direction and length spans (its depth is
  // dropped): the difference of two screen points, without the rounding
  // of subtracting two large numbers.
  glm::vec2 worldToScreenVector(const glm::vec3& world) const;

  // The main camera, or nullptr.
  static Camera* main(Engine& engine);
  // The first running camera with this tag, or nullptr.
  static Camera* withTag(Engine& engine, std::string_view tag);
  // Every running camera, lowest depth first (ties in order of enabling).
  static std::vector<Camera*> all(Engine& engine);

  void onEnable() override;
  void onDisable() override;
};

inline constexpr const char* kMainCameraTag = "MainCamera";
inline constexpr const char* kGuiCameraTag = "GUICam";

}  // namespace pb
