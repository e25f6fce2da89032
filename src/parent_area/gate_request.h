#pragma once

#include "platform/core/fwd.h"
#include "platform/core/object_ref.h"

namespace pb {

// The parental gate asked by something other than the settings dialog,
// before it lets the child out of the game (a store page, a web address).
// The owner shows the gate, then polls the answer every 0.1 s on a
// scheduled call of its own, and hides the gate once the answer is in.
class GateRequest {
 public:
  // Shows the gate carried by `gateObject` and listens for its answer; false,
  // and nothing shown, when that object carries no gate. While it shows, the
  // menu's background is off, as behind a dialog.
  bool show(Component& owner, const ObjectRef& gateObject);
  // The answer: 0 still waiting, 1 cancelled, 2 passed. A gate that was
  // hidden by something else before it answered counts as cancelled.
  int answer() const;
  // The gate's close control: the request gives up.
  void cancel() { status_ = 1; }
  // Hides the gate and stops listening.
  void hide(Component& owner);

 private:
  ObjectRef gate_;
  int status_ = 0;
};

}  // namespace pb
