#include "platform/input/touch_tracker.h"

#include <algorithm>

namespace pb {

void TouchTracker::down(int finger, glm::vec2 pos) {
  for (auto& f : fingers_)
    if (f.id == finger && !f.lifted) {
      f.pos = pos;
      return;
    }
  fingers_.push_back({finger, pos, pos});
}

void TouchTracker::move(int finger, glm::vec2 pos) {
  for (auto& f : fingers_)
    if (f.id == finger && !f.lifted) f.pos = pos;
}

void TouchTracker::up(int finger) {
  for (auto& f : fingers_)
    if (f.id == finger) f.lifted = true;
}

void TouchTracker::cancelAll() {
  for (auto& f : fingers_) {
    f.lifted = true;
    f.cancelled = true;
  }
}

std::vector<Touch> TouchTracker::frame() {
  std::vector<Touch> out;
  out.reserve(fingers_.size());
  for (auto& f : fingers_) {
    Touch t;
    t.fingerId = f.id;
    t.position = f.pos;
    t.deltaPosition = f.isNew ? glm::vec2(0.0f) : f.pos - f.reported;
    if (f.isNew)
      t.phase = TouchPhase::Began;
    else if (f.lifted)
      t.phase = f.cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
    else if (f.pos != f.reported)
      t.phase = TouchPhase::Moved;
    else
      t.phase = TouchPhase::Stationary;
    out.push_back(t);
  }
  // A finger that landed and lifted within one frame still gets its Ended
  // frame next time; one that ended now is gone.
  std::erase_if(fingers_, [](const Finger& f) { return f.lifted && !f.isNew; });
  for (auto& f : fingers_) {
    f.isNew = false;
    f.reported = f.pos;
  }
  return out;
}

}  // namespace pb
