/*
 * Classifies each finger's life as tap, drag or charge by comparing its travel and age with the
 * thresholds. recognize runs once per frame: it opens a Press when a finger lands and passes later
 * touches to follow, which raises drag and charge events and hands a lifting finger to lift, where
 * taps are decided. Presses are kept per finger, but the tap series is shared, so taps by
 * different fingers can form a double tap.
 */
#include "platform/input/gesture_recognizer.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/gesture_hub.h"

namespace pb {
PB_COMPONENT(GestureRecognizer) {
  c.field("tapTravel", &GestureRecognizer::tapTravel);
  c.field("tapTime", &GestureRecognizer::tapTime);
  c.field("shortTapTime", &GestureRecognizer::shortTapTime);
  c.field("doubleTapInterval", &GestureRecognizer::doubleTapInterval);
  c.field("chargeStart", &GestureRecognizer::chargeStart);
  c.field("chargeRate", &GestureRecognizer::chargeRate);
}

void GestureRecognizer::onEnable() { gestures(engine()).attach(*this); }

void GestureRecognizer::onDisable() {
  if (auto* hub = engine().findService<GestureHub>()) hub->detach(*this);
  // The presses are cleared at the next recognize, not here: a handler may disable the recognizer
  // while follow still holds a reference to a Press.
  forget_ = true;
}

GestureRecognizer::Press* GestureRecognizer::find(int finger) {
  auto it = presses_.find(finger);
  return it == presses_.end() ? nullptr : &it->second;
}

void GestureRecognizer::recognize(const std::vector<Touch>& touches, double now, GestureHub& hub) {
  if (forget_) {
    presses_.clear();
    forget_ = false;
  }
  // Fingers the list no longer holds (a scene change, a lost event) are dropped.
  if (!presses_.empty()) {
    std::unordered_set<int> listed;
    for (const Touch& t : touches) listed.insert(t.fingerId);
    for (auto it = presses_.begin(); it != presses_.end();)
      it = listed.count(it->first) ? std::next(it) : presses_.erase(it);
  }
  // Fingers ending in this frame count too, so a finger that moves while another lifts raises no
  // drag yet.
  const int fingers = static_cast<int>(touches.size());
  for (const Touch& t : touches) {
    if (t.phase == TouchPhase::Began) {
      presses_.insert_or_assign(t.fingerId, Press{t.fingerId, t.position, t.position, now});
      hub.touchDown.dispatch(t.position);
    } else if (Press* p = find(t.fingerId)) {
      follow(*p, t, now, fingers, hub);
    }
  }
}

ChargeEvent GestureRecognizer::chargeOf(const Touch& t, double held, int fingers) const {
  ChargeEvent e;
  // With the default settings, a press held 0.9 s gives (0.9 - 0.4) * 1 = 0.5, and one held 2 s is
  // capped at 1.
  e.charge = std::clamp(static_cast<float>((held - chargeStart) * chargeRate), 0.0f, 1.0f);
  e.position = t.position;
  e.fingerCount = fingers;
  e.fingerId = t.fingerId;
  e.heldTime = held;
  return e;
}

void GestureRecognizer::follow(Press& p, const Touch& t, double now, int fingers, GestureHub& hub) {
  // tooFar is never reset during a press, so a finger that returns to its landing point is still
  // no tap.
  if (glm::distance(t.position, p.start) > tapTravel) p.tooFar = true;
  const bool lifting = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
  const double held = now - p.downTime;

  // A press that leaves its tap area is a drag from then on, however long
  // it rested before: a charge it had ends here.
  if (p.tooFar && p.charging) {
    p.charging = false;
    hub.chargeEnd.dispatch(chargeOf(t, held, fingers));
  }

  // Drag: one finger on the screen, out of its tap area, in a frame in
  // which it moved.
  if (p.tooFar && fingers == 1 && t.position != p.lastDrag) {
    DragEvent e;
    e.position = t.position;
    // lastDrag starts at the landing point and changes only here. A finger that moves 20 pixels,
    // then 10 more the same way, raises nothing at first and then one drag with a delta of 30.
    e.delta = t.position - p.lastDrag;
    e.fingerCount = fingers;
    e.isFlick = lifting;
    e.fingerIndex = t.fingerId;
    p.lastDrag = t.position;
    hub.drag.dispatch(e);
  }

  if (lifting) {
    lift(p, t, now, fingers, hub);
  } else if (!p.tooFar && timeReached(held, chargeStart)) {
    p.charging = true;
    hub.charging.dispatch(chargeOf(t, held, fingers));
  }
}

// The press is taken by value because the erase below destroys the map entry the caller's
// reference points to.
void GestureRecognizer::lift(Press press, const Touch& t, double now, int fingers,
                             GestureHub& hub) {
  presses_.erase(press.finger);
  const double held = now - press.downTime;
  if (press.charging) hub.chargeEnd.dispatch(chargeOf(t, held, fingers));
  if (t.phase == TouchPhase::Cancelled || press.tooFar || !timeWithin(held, tapTime)) return;

  // now - held is the landing time. After a lift at 10.0 s, a tap from 10.2 to 10.3 s leaves a gap
  // of 0.2 s, within the default 0.35, and continues the series if it lifts within 50 pixels of
  // the last one.
  bool series = timeWithin(now - held - lastTapTime_, doubleTapInterval) &&
                glm::distance(t.position, lastTapPos_) <= 2.0f * tapTravel;
  tapSeries_ = series ? tapSeries_ + 1 : 1;
  lastTapTime_ = now;
  lastTapPos_ = t.position;

  TapEvent tap;
  tap.position = t.position;
  tap.startPosition = press.start;
  tap.tapCount = tapSeries_;
  tap.fingerCount = fingers;
  tap.fingerId = t.fingerId;
  tap.duration = held;
  hub.multiTap.dispatch(tap);
  if (timeWithin(held, shortTapTime)) hub.shortTap.dispatch(t.position);
  // Testing for exactly 2 keeps the third and later taps of a series from raising another double
  // tap.
  if (tapSeries_ == 2) hub.doubleTap.dispatch(t.position);
}

}  // namespace pb
