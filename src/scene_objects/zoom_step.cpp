/*
 * Advances a zoom by one frame for callers that keep its state and call again while it returns
 * true.
 */
#include "scene_objects/zoom_step.h"

#include "platform/core/game_object.h"

namespace pb {

bool stepZoom(GameObject& item, const glm::vec3& originalSize, int percentZoom, float step,
              bool& maxZoomDone) {
  const glm::vec3 s = item.localScale();
  const float limit = originalSize.x + (originalSize.x / 100.0f) * static_cast<float>(percentZoom);
  // From 100 with 15 percent and a step of 10, x goes 110, 120, 110, 100 and ends.
  if (s.x <= limit && !maxZoomDone) {
    item.setLocalScale({s.x + step, s.y + step, s.z});
    return true;
  }
  maxZoomDone = true;
  item.setLocalScale({s.x - step, s.y - step, s.z});
  if (item.localScale().x > originalSize.x) return true;
  item.setLocalScale(originalSize);
  maxZoomDone = false;
  return false;
}

}  // namespace pb
