/*
 * Works out when a frame is due and its time step from the last start and the next change asked
 * for.
 */
#include "app/frame_pacer.h"

#include <algorithm>
#include <limits>

namespace pb {

double FramePacer::due(int fps, bool mustDraw, bool input) const {
  if (first_) return -std::numeric_limits<double>::infinity();
  double frame = 1.0 / std::max(1, fps);
  bool rests = resting() && !mustDraw && !fixedDt_ && !input;
  // When resting at 60 fps, a change 0.2 s away is waited for in full, and one 3 s away is cut to
  // 0.5 s.
  return last_ + (rests ? std::clamp(nextChange_, frame, kLongestRest) : frame);
}

double FramePacer::start(double now, int fps) {
  double longest = resting() ? kLongestRest + kLongestFrame : kLongestFrame;
  double dt = fixedDt_.value_or(first_ ? 1.0 / std::max(1, fps) : std::min(now - last_, longest));
  first_ = false;
  last_ = now;
  return dt;
}

void FramePacer::ran(double nextChange) {
  nextChange_ = nextChange;
  restful_ = nextChange > 0.0 ? restful_ + 1 : 0;
}

}  // namespace pb
