#pragma once

#include "platform/core/component.h"

namespace pb {

// A physical prop, a falling nut or fruit: when it enters the scene it comes
// to the front (z = -5) and starts spinning; while it touches something it is
// pushed up by random amounts that shrink with a budget of 30000, sounding
// (never over itself) as it bounces; below the budget's last 5000 it just
// lies, rolls or falls. It is removed once it has fallen to y = -1000.
class BouncingProp : public Component {
 public:
  int budget() const { return pushBudget_; }  // what is left to push with

  void start() override;
  void update() override;
  void onTouchingBody(GameObject& other) override;

 private:
  int pushBudget_ = 30000;
};

}  // namespace pb
