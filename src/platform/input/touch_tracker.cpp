#include "platform/input/touch_tracker.h"

#include <algorithm>

namespace pb {

// Each finger event finds its finger by id, so a frame costs time linear in
// its events however many fingers are down.
void TouchTracker::down(int finger, glm::vec2 pos) {
  auto [it, added] = onScreen_.try_emplace(finger, fingers_.size());
  if (added)
    fingers_.push_back({finger, pos, pos});
  else
    fingers_[it->second].pos = pos;
}

void TouchTracker::move(int finger, glm::vec2 pos) {
  if (auto it = onScreen_.find(finger); it != onScreen_.end()) fingers_[it->second].pos = pos;
}

void TouchTracker::up(int finger) {
  if (auto it = onScreen_.find(finger); it != onScreen_.end()) {
    fingers_[it->second].lifted = true;
    onScreen_.erase(it);
  }
}

void TouchTracker::cancelAll() {
  for (auto& f : fingers_) {
    f.lifted = true;
    f.cancelled = true;
  }
  onScreen_.clear();
}

void TouchTracker::index() {
  onScreen_.clear();
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (!fingers_[i].lifted) onScreen_[fingers_[i].id] = i;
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
  index();
  return out;
}

}  // namespace pb
