#pragma once

#include <functional>
#include <vector>

#include "platform/core/fwd.h"

namespace pb {

class GestureHub;
template <class E>
class GestureChannel;

// A component's gesture handlers as one member: `listen` subscribes a handler
// to a channel of the engine's hub, `withdraw` withdraws every handler it
// subscribed, and does nothing once the hub is gone (a scene being unloaded).
//   GestureSubscription taps_{*this};
//   void onEnable() override { taps_.listen(&GestureHub::multiTap, &Me::OnTap); }
//   void onDisable() override { taps_.withdraw(); }
// listen is defined in gesture_hub.h, which the component's .cpp includes.
class GestureSubscription {
 public:
  explicit GestureSubscription(Component& owner) : owner_(owner) {}
  GestureSubscription(const GestureSubscription&) = delete;
  GestureSubscription& operator=(const GestureSubscription&) = delete;

  template <class C, class E, class Arg>
  GestureSubscription& listen(GestureChannel<E> GestureHub::*channel, void (C::*handler)(Arg));
  void withdraw();

 private:
  Component& owner_;
  std::vector<std::function<void(GestureHub&)>> withdrawals_;
};

}  // namespace pb
