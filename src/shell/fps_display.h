#pragma once

#include "platform/core/component.h"

namespace pb {

// Shows "FrameRate = <n>" in the plain text on its own object, refreshed
// every half second with the mean of the per-frame rates since the last
// refresh.
class FpsDisplay : public Component {
 public:
  void start() override;
  void update() override;

 private:
  float updateInterval = 0.5f;  // seconds between refreshes
  float accum = 0.0f;           // sum of per-frame rates
  float frames = 0.0f;          // frames summed
  float timeleft = 0.0f;        // seconds until the next refresh
};

}  // namespace pb
