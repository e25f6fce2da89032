#pragma once

#include <array>
#include <cstring>
#include <glm/glm.hpp>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/input/gesture_events.h"
#include "platform/input/gesture_subscription.h"

namespace pb {

class GestureRecognizer;

// The subscribers of one gesture event kind. A subscription is a (component,
// handler) pair; handlers are member functions of the component:
//   void OnTap(const TapEvent& e);          // multiTap
//   void OnShortTap(glm::vec2 position);    // shortTap, doubleTap, touchDown
//   void OnDrag(const DragEvent& e);        // drag
//   void OnCharge(const ChargeEvent& e);    // charging, chargeEnd
// Subscribing a pair that is already subscribed does nothing, so a component
// that subscribes in onEnable and withdraws in onDisable is never called
// twice. Dispatch calls every subscriber in the order of subscription; a
// component that is not running (disabled, inactive object) is skipped.
// Subscribing or withdrawing while an event is being dispatched is safe:
// a pair withdrawn is not called any more, a pair added is called from the
// next event on.
template <class E>
class GestureChannel {
 public:
  template <class C, class Arg>
  void subscribe(C& component, void (C::*handler)(Arg)) {
    static_assert(std::is_base_of_v<Component, C>, "handlers belong to components");
    static_assert(std::is_convertible_v<const E&, Arg>, "handler takes the wrong event record");
    Key key = keyOf(component, handler);
    for (auto& s : subs_)
      if (s.live && s.key == key) return;
    subs_.push_back({key, &thunk<C, void (C::*)(Arg)>, true});
  }

  template <class C, class Arg>
  void withdraw(C& component, void (C::*handler)(Arg)) {
    Key key = keyOf(component, handler);
    for (auto& s : subs_)
      if (s.live && s.key == key) {
        s.live = false;
        dirty_ = true;
      }
    compact();
  }

  // Withdraws every subscription of the component (when it is freed).
  void withdrawAll(const Component& component) {
    for (auto& s : subs_)
      if (s.live && s.key.component == &component) {
        s.live = false;
        dirty_ = true;
      }
    compact();
  }

  bool subscribed(const Component& component) const {
    for (auto& s : subs_)
      if (s.live && s.key.component == &component) return true;
    return false;
  }
  size_t size() const {
    size_t n = 0;
    for (auto& s : subs_) n += s.live;
    return n;
  }

  // Calls every live subscriber whose component runs.
  void dispatch(const E& event) {
    ++dispatching_;
    const size_t n = subs_.size();
    for (size_t i = 0; i < n; ++i) {
      if (!subs_[i].live || !subs_[i].key.component->isRunning()) continue;
      const Sub sub = subs_[i];  // the list may grow while the handler runs
      auto* c = const_cast<Component*>(sub.key.component);
      c->engine().guard(*c, "a gesture handler", [&] { sub.call(sub.key, event); });
    }
    --dispatching_;
    compact();
  }

 private:
  struct Key {
    const Component* component;
    std::array<unsigned char, 2 * sizeof(void*)> handler;
    bool operator==(const Key&) const = default;
  };
  struct Sub {
    Key key;
    void (*call)(const Key&, const E&);
    bool live;
  };

  template <class C, class M>
  static void thunk(const Key& key, const E& event) {
    M handler;
    std::memcpy(&handler, key.handler.data(), sizeof(M));
    auto* component = static_cast<C*>(const_cast<Component*>(key.component));
    (component->*handler)(event);
  }

  template <class C, class M>
  static Key keyOf(const C& component, M handler) {
    static_assert(sizeof(M) <= 2 * sizeof(void*));
    Key k{&component, {}};
    std::memcpy(k.handler.data(), &handler, sizeof(M));
    return k;
  }
  void compact() {
    if (dispatching_ || !dirty_) return;
    std::erase_if(subs_, [](const Sub& s) { return !s.live; });
    dirty_ = false;
  }

  std::vector<Sub> subs_;
  int dispatching_ = 0;
  bool dirty_ = false;
};

// The gesture events of the running scene, one channel per kind. In each
// frame's input phase the scene's GestureRecognizer turns the touch list into
// events on these channels (a scene without one raises none). Components
// subscribe when enabled and withdraw when disabled, through a
// GestureSubscription member.
class GestureHub : public EngineSystem {
 public:
  explicit GestureHub(Engine& engine) : engine_(engine) {}
  SystemOrder order() const override { return SystemOrder::Gestures; }

  GestureChannel<TapEvent> multiTap;      // every tap, each finger
  GestureChannel<glm::vec2> shortTap;     // a tap shorter than the short-tap time
  GestureChannel<glm::vec2> doubleTap;    // the second tap of a quick pair
  GestureChannel<glm::vec2> touchDown;    // a finger lands
  GestureChannel<DragEvent> drag;         // each frame of a one-finger drag
  GestureChannel<ChargeEvent> charging;   // each frame a press is held past the charge start
  GestureChannel<ChargeEvent> chargeEnd;  // a charged press lifts

  // The recognizer that feeds the channels: the first one enabled.
  void attach(GestureRecognizer& recognizer);
  void detach(GestureRecognizer& recognizer);
  GestureRecognizer* recognizer() const {
    return recognizers_.empty() ? nullptr : recognizers_.front();
  }

  void inputPhase() override;
  void objectRemoved(GameObject& object) override;

 private:
  Engine& engine_;
  std::vector<GestureRecognizer*> recognizers_;
};

// The engine's gesture hub.
inline GestureHub& gestures(Engine& engine) { return engine.service<GestureHub>(); }

template <class C, class E, class Arg>
GestureSubscription& GestureSubscription::listen(GestureChannel<E> GestureHub::*channel,
                                                 void (C::*handler)(Arg)) {
  C& component = static_cast<C&>(owner_);
  (gestures(owner_.engine()).*channel).subscribe(component, handler);
  withdrawals_.push_back([&component, channel, handler](GestureHub& hub) {
    (hub.*channel).withdraw(component, handler);
  });
  return *this;
}

}  // namespace pb
