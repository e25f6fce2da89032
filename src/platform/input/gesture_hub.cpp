/*
 * Links the scene's recognizers, the gesture channels and the subscribing components: each input
 * phase passes the frame's touches to the earliest attached recognizer, which raises events back
 * on this hub.
 */
#include "platform/input/gesture_hub.h"

#include <algorithm>

#include "platform/input/gesture_recognizer.h"

namespace pb {

void GestureHub::attach(GestureRecognizer& recognizer) {
  if (std::find(recognizers_.begin(), recognizers_.end(), &recognizer) == recognizers_.end())
    recognizers_.push_back(&recognizer);
}

// If the first of two recognizers leaves, the second feeds the channels from then on.
void GestureHub::detach(GestureRecognizer& recognizer) { std::erase(recognizers_, &recognizer); }

void GestureHub::inputPhase() {
  if (GestureRecognizer* r = recognizer())
    r->recognize(engine_.input().touches, engine_.clock().time, *this);
}

void GestureHub::objectRemoved(GameObject& object) {
  // Channels hold raw component pointers, which dispatch dereferences, so none may outlive its
  // object.
  for (auto& c : object.components()) {
    multiTap.withdrawAll(*c);
    shortTap.withdrawAll(*c);
    doubleTap.withdrawAll(*c);
    touchDown.withdrawAll(*c);
    drag.withdrawAll(*c);
    charging.withdrawAll(*c);
    chargeEnd.withdrawAll(*c);
  }
}

void GestureSubscription::withdraw() {
  if (withdrawals_.empty()) return;
  if (auto* hub = owner_.engine().findService<GestureHub>())
    for (auto& w : withdrawals_) w(*hub);
  withdrawals_.clear();
}

}  // namespace pb
