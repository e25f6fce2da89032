/*
 * Turns SDL events into tracker fingers and a back-key state. Mouse and touch events end in the
 * same three helpers, which pass identical values to the tracker and then to any recorder. The
 * back key gathers its events until the frame reads them.
 */
#include "app/window_input.h"

#include <algorithm>

#include "app/input_recorder.h"
#include "platform/input/touch_tracker.h"

namespace pb {

void WindowInput::handle(const SDL_Event& e, int w, int h, long frame) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        down(frame, 0, {float(e.button.x), float(e.button.y)});
      break;
    case SDL_MOUSEMOTION:
      // Motion without the left button held is hovering, not a drag.
      if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
        move(frame, 0, {float(e.motion.x), float(e.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) up(frame, 0);
      break;
    case SDL_FINGERDOWN:
      // SDL gives touch positions as fractions of the window: 0.5 across an 800-pixel picture is
      // 400.
      down(frame, finger(e.tfinger.fingerId), {e.tfinger.x * w, e.tfinger.y * h});
      break;
    case SDL_FINGERMOTION:
      move(frame, finger(e.tfinger.fingerId), {e.tfinger.x * w, e.tfinger.y * h});
      break;
    case SDL_FINGERUP:
      up(frame, finger(e.tfinger.fingerId));
      break;
    default:
      break;
  }
}

// Ids are never removed, so a returning id keeps its number: the first is at index 0 and gets 1.
int WindowInput::finger(SDL_FingerID id) {
  auto it = std::find(ids_.begin(), ids_.end(), id);
  if (it != ids_.end()) return int(it - ids_.begin()) + 1;
  ids_.push_back(id);
  return int(ids_.size());
}

void WindowInput::down(long frame, int f, glm::vec2 p) {
  touches_.down(f, p);
  if (recorder_) recorder_->down(frame, f, p);
}

void WindowInput::move(long frame, int f, glm::vec2 p) {
  touches_.move(f, p);
  if (recorder_) recorder_->move(frame, f, p);
}

void WindowInput::up(long frame, int f) {
  touches_.up(f);
  if (recorder_) recorder_->up(frame, f);
}

void BackKey::handle(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
  SDL_Scancode code = e.key.keysym.scancode;
  if (code != SDL_SCANCODE_ESCAPE && code != SDL_SCANCODE_AC_BACK) return;
  held_ = e.type == SDL_KEYDOWN;
  if (held_) pressed_ = true;
}

// Reading clears the press, so call this once per frame; a second call would miss a quick tap.
bool BackKey::frame() {
  bool down = held_ || pressed_;
  pressed_ = false;
  return down;
}

}  // namespace pb
