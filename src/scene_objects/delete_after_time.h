#pragma once

#include "platform/core/component.h"

namespace pb {

// Removes its object a set time after the object started: copies that would
// otherwise pile up (eggs, milk, bones) clear themselves away.
class DeleteAfterTime : public Component {
 public:
  float timetodestroy = 2;  // seconds from the start to the removal

  // The removal, run by the scheduled call of the same name.
  void DestroyAfterTimer();

  void start() override;
};

}  // namespace pb
