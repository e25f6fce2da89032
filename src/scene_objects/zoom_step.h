#pragma once

#include <glm/glm.hpp>

namespace pb {

class GameObject;

// One frame of a swelling item: x and y grow by `step` while the x scale is
// at most `percentZoom` percent above `originalSize.x`, then shrink by `step`
// until x is back at or below it, where the scale lands exactly on
// `originalSize`. `maxZoomDone` marks the shrinking half. Returns whether the
// zoom goes on after this frame.
bool stepZoom(GameObject& item, const glm::vec3& originalSize, int percentZoom, float step,
              bool& maxZoomDone);

}  // namespace pb
