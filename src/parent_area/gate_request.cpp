/*
 * Links an owner to a ParentCheck gate: show() registers a listener that stores the gate's answer
 * in status_, answer() reads it, and hide() takes the listener away and restores the menu.
 */
#include "parent_area/gate_request.h"

#include "parent_area/gui_buttons.h"
#include "parent_area/parent_check.h"
#include "platform/core/game_object.h"

namespace pb {

bool GateRequest::show(Component& owner, const ObjectRef& gateObject) {
  ParentCheck* gate = gateObject ? gateObject->get<ParentCheck>() : nullptr;
  if (!gate) return false;
  status_ = 0;
  gate_ = gateObject;
  // The listener keeps a pointer to this request, so the request must not move or die before
  // hide() removes it.
  gate->addListener(owner, [this](int status) { status_ = status; });
  if (auto* gb = gate->guiButtons ? gate->guiButtons->get<GuiButtons>() : nullptr)
    gb->DisableButtonsAndBackGroundClicks();
  gateObject->setActive(true);
  return true;
}

int GateRequest::answer() const {
  if (status_ == 0 && (!gate_ || !gate_->activeOwn())) return 1;
  return status_;
}

void GateRequest::hide(Component& owner) {
  if (gate_) {
    if (auto* gate = gate_->get<ParentCheck>()) {
      gate->removeListener(owner);
      if (auto* gb = gate->guiButtons ? gate->guiButtons->get<GuiButtons>() : nullptr)
        gb->EnableButtonsAndBackGroundClicks();
    }
    gate_->setActive(false);
  }
  gate_.reset();
}

}  // namespace pb
