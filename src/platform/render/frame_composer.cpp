#include "platform/render/frame_composer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/draw_target.h"

namespace pb {
namespace {

const glm::vec4 kClearColor{0.60f, 0.82f, 0.95f, 1.0f};

// Things that stood still this many frames may go into the cached layer.
constexpr int kStillFrames = 30;

// What the software renderer can show of a picture or shape: whole pixels
// of its rectangle, tints of 8 bits, and here turns in steps of a quarter
// degree. A command is put in exactly those terms, so a figure that sways
// or breathes slowly is drawn again only when its pixels would change, and
// two commands that look alike draw the same pixels. Rectangles go to the
// nearest pixel with a margin, so that the arithmetic's noise around a
// whole or half pixel does not make an edge flicker from frame to frame.
void snapToPixels(DrawCommand& c) {
  if (c.kind == DrawCommand::Kind::Triangles) return;
  if (!(c.fill >= 1.0f) || !std::isfinite(c.center.x) || !std::isfinite(c.center.y) ||
      !std::isfinite(c.size.x) || !std::isfinite(c.size.y) ||
      std::max({std::abs(c.center.x), std::abs(c.center.y), c.size.x, c.size.y}) > 1e6f)
    return;
  // Halves go up even when the arithmetic lands a hair below them.
  auto nearest = [](float v) { return std::floor(v + 0.5f + 1.0f / 64.0f); };
  float x = nearest(c.center.x - c.size.x * 0.5f), y = nearest(c.center.y - c.size.y * 0.5f);
  float w = nearest(c.size.x), h = nearest(c.size.y);
  c.size = {w, h};
  c.center = {x + w * 0.5f, y + h * 0.5f};
  c.angle = std::round(c.angle * 4.0f) / 4.0f;
  if (std::abs(c.angle) < 1e-3f) c.angle = 0.0f;
  for (glm::vec4* colour : {&c.color, &c.bottomColor}) {
    Rgba8 k = toRgba8(*colour);
    *colour = glm::vec4(k.r, k.g, k.b, k.a) / 255.0f;
  }
}

}  // namespace

void FrameComposer::deviceReset() {
  target_.dropLayer();
  layerHeld_ = false;
  composedKeys_.clear();
  composedView_ = layerView_ = nullptr;
  drawnOnce_ = false;
}

// Where `key` is or would be in a sorted list of seen commands.
std::vector<FrameComposer::Seen>::const_iterator FrameComposer::findSeen(
    const std::vector<Seen>& seen, Key key) {
  return std::lower_bound(seen.begin(), seen.end(), key,
                          [](const Seen& a, const Key& k) { return a.key < k; });
}

void FrameComposer::findShifts() {
  // A camera's picture slid when it is drawn at the same scale and turn as
  // in the last drawn frame and its origin moved.
  shifts_.assign(now_.views.size(), glm::vec2(NAN));
  for (size_t v = 0; v < now_.views.size(); ++v) {
    const View& view = now_.views[v];
    for (const View& old : last_.views) {
      if (old.camera != view.camera) continue;
      if (glm::all(glm::lessThan(glm::abs(old.ax - view.ax), glm::vec2(1e-4f))) &&
          glm::all(glm::lessThan(glm::abs(old.ay - view.ay), glm::vec2(1e-4f))))
        shifts_[v] = view.origin - old.origin;
      break;
    }
  }
}

glm::vec2 FrameComposer::shiftOfCamera(const void* camera) const {
  for (size_t v = 0; v < now_.views.size(); ++v)
    if (now_.views[v].camera == camera) return shifts_[v];
  return glm::vec2(NAN);
}

glm::vec2 FrameComposer::shiftOf(int command) const {
  int v = now_.viewOf[command];
  return v < 0 ? glm::vec2(0.0f) : shifts_[v];
}

void FrameComposer::countStill() {
  // This frame's keys, sorted, each with how long its command has looked the
  // same in its camera's world (found in the last drawn frame by binary
  // search): the same as then, moved as far as its camera's picture slid.
  seen_.clear();
  const auto& now = now_.commands;
  for (int i : now_.order) seen_.push_back({{now[i].source, now[i].part}, i, 0});
  std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) { return a.key < b.key; });
  for (auto& s : seen_) {
    auto it = findSeen(lastSeen_, s.key);
    if (it == lastSeen_.end() || it->key != s.key) continue;
    int v = now_.viewOf[s.index], lv = last_.viewOf[it->index];
    if ((v < 0) != (lv < 0) || (v >= 0 && now_.views[v].camera != last_.views[lv].camera))
      continue;
    glm::vec2 by = shiftOf(s.index);
    if (std::isfinite(by.x) && std::isfinite(by.y) &&
        now[s.index].looksLike(last_.commands[it->index], by))
      s.still = it->still + 1;
  }
}

bool FrameComposer::sameAsLast() const {
  if (now_.order.size() != last_.order.size()) return false;
  for (size_t i = 0; i < now_.order.size(); ++i) {
    const DrawCommand& a = now_.commands[now_.order[i]];
    const DrawCommand& b = last_.commands[last_.order[i]];
    if (a.source != b.source || a.part != b.part || !a.looksLike(b)) return false;
  }
  return true;
}

void FrameComposer::pickLayer(const void* view) {
  // A command that stood still goes into the layer unless something moving
  // is drawn before it where it lies: drawn earlier, it would cover that.
  // A layer sliding with a camera takes only that camera's things; one
  // standing on the screen only things whose camera did not slide now.
  inLayer_.assign(now_.order.size(), 0);
  moving_.clear();
  layerKeys_.clear();
  for (size_t i = 0; i < now_.order.size(); ++i) {
    int k = now_.order[i];
    const DrawCommand& c = now_.commands[k];
    Key key{c.source, c.part};
    auto it = findSeen(seen_, key);
    PixelRect b = c.bounds();
    int v = now_.viewOf[k];
    bool fits = view ? v >= 0 && now_.views[v].camera == view : shiftOf(k) == glm::vec2(0.0f);
    bool still = fits && it != seen_.end() && it->key == key && it->still >= kStillFrames;
    bool covers = std::any_of(moving_.begin(), moving_.end(),
                              [&](const PixelRect& m) { return overlaps(m, b); });
    if (still && !covers) {
      inLayer_[i] = 1;
      layerKeys_.push_back(key);
    } else {
      moving_.push_back(b);
    }
  }
}

void FrameComposer::chooseLayer(glm::ivec2 screen) {
  // Which camera's picture slid since the last drawn frame: one alone gets a
  // layer that slides with it (it keeps it while nothing in it changes);
  // with more, or a zoom, the layer stands on the screen.
  const void* sliding = nullptr;
  bool several = false;
  for (size_t v = 0; v < now_.views.size(); ++v) {
    if (shifts_[v] == glm::vec2(0.0f)) continue;
    if (!std::isfinite(shifts_[v].x) || !std::isfinite(shifts_[v].y) ||
        (sliding && sliding != now_.views[v].camera))
      several = true;
    sliding = now_.views[v].camera;
  }
  if (sliding) lastSlide_ = drawnFrames_;
  // The layer slides with its camera.
  lastLayerOrigin_ = layerOrigin_;
  if (composedView_) {
    glm::vec2 by = shiftOfCamera(composedView_);
    if (std::isfinite(by.x) && std::isfinite(by.y)) layerOrigin_ += glm::ivec2(glm::round(by));
  }
  const void* view = several ? nullptr : sliding ? sliding : layerView_;
  pickLayer(view);
  bool covered = layerOrigin_.x <= 0 && layerOrigin_.y <= 0 &&
                 layerOrigin_.x + layerSize_.x >= screen.x &&
                 layerOrigin_.y + layerSize_.y >= screen.y;
  bool kept = layerHeld_ && composedView_ == view && composedKeys_ == layerKeys_ && covered;
  // Once the sliding is long over, a layer made anew stands on the screen
  // again and takes the screen's own things too.
  if (!kept && view && !sliding && drawnFrames_ - lastSlide_ > kStillFrames) {
    view = nullptr;
    pickLayer(view);
  }
  layerView_ = view;
  if (!kept) {
    composedKeys_.clear();  // made anew when drawn
    // Room to slide on the side it slides along.
    glm::vec2 by = view ? shiftOfCamera(view) : glm::vec2(0.0f);
    margin_ = {view && by.x != 0.0f ? screen.x / 6 : 0, view && by.y != 0.0f ? screen.y / 6 : 0};
  }
}

bool FrameComposer::composeLayer(glm::ivec2 screen) {
  glm::ivec2 size = screen + 2 * margin_;
  bool madeAnew = false;
  layerHeld_ = target_.holdLayer(size, madeAnew);
  if (madeAnew) composedKeys_.clear();
  if (!layerHeld_) return false;
  layerSize_ = size;
  if (composedKeys_ == layerKeys_ && composedView_ == layerView_) return true;
  if (!target_.drawIntoLayer(true)) return false;
  target_.clear(kClearColor);
  glm::vec2 by(margin_);
  for (size_t i = 0; i < now_.order.size(); ++i) {
    if (!inLayer_[i]) continue;
    const DrawCommand& c = now_.commands[now_.order[i]];
    if (by == glm::vec2(0.0f)) {
      target_.draw(c, size, false);
    } else {
      DrawCommand moved = c;
      moved.moveBy(by);
      target_.draw(moved, size, false);
    }
  }
  target_.drawIntoLayer(false);
  composedKeys_ = layerKeys_;
  composedView_ = layerView_;
  layerOrigin_ = lastLayerOrigin_ = -margin_;
  return true;
}

void FrameComposer::drawWhole(glm::ivec2 screen) {
  bool layered = !layerKeys_.empty() && composeLayer(screen);
  if (!layered) {
    layerKeys_.clear();
    composedView_ = nullptr;
    target_.clear(kClearColor);
  } else {
    target_.copyLayer({-layerOrigin_.x, -layerOrigin_.y, screen.x, screen.y},
                      {0, 0, screen.x, screen.y});
  }
  // Copies at drawn size only for the moving things over a layer: a whole
  // scene of them would be a second copy of everything.
  for (size_t i = 0; i < now_.order.size(); ++i)
    if (!layered || !inLayer_[i]) target_.draw(now_.commands[now_.order[i]], screen, layered);
}

bool FrameComposer::sameMovingThings() const {
  const auto& order = now_.order;
  const auto& lastOrder = last_.order;
  auto keyOf = [](const DrawCommand& c) { return Key{c.source, c.part}; };
  size_t j = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (inLayer_[i]) continue;
    while (j < lastOrder.size() && lastInLayer_[j]) ++j;
    if (j == lastOrder.size() ||
        keyOf(now_.commands[order[i]]) != keyOf(last_.commands[lastOrder[j]]))
      return false;
    ++j;
  }
  while (j < lastOrder.size() && lastInLayer_[j]) ++j;
  return j == lastOrder.size();
}

void FrameComposer::findChangedPlaces() {
  // Where something changed: its old and its new place, joined where they
  // overlap (a figure's two places mostly do).
  dirty_.clear();
  size_t j = 0;
  for (size_t i = 0; i < now_.order.size(); ++i) {
    if (inLayer_[i]) continue;
    while (lastInLayer_[j]) ++j;
    const DrawCommand& a = now_.commands[now_.order[i]];
    const DrawCommand& b = last_.commands[last_.order[j++]];
    if (a.looksLike(b)) continue;
    dirty_.push_back(a.bounds());
    dirty_.push_back(b.bounds());
  }
  for (bool join = true; join;) {
    join = false;
    for (size_t a = 0; a < dirty_.size() && !join; ++a)
      for (size_t b = a + 1; b < dirty_.size() && !join; ++b)
        if (overlaps(dirty_[a], dirty_[b])) {
          dirty_[a] = joined(dirty_[a], dirty_[b]);
          dirty_.erase(dirty_.begin() + long(b));
          join = true;
        }
  }
}

bool FrameComposer::drawChanges() {
  // Only between two frames on the same layer, where it was, with the
  // moving things in the same order (a change of order shows where they
  // overlap).
  if (!lastLayered_ || layerKeys_.empty() || composedKeys_ != layerKeys_ || !layerHeld_ ||
      composedView_ != layerView_ || layerOrigin_ != lastLayerOrigin_ || !sameMovingThings())
    return false;
  // Each changed place is drawn again alone: the layer, then every moving
  // thing that reaches into it, held inside it.
  findChangedPlaces();
  const glm::ivec2 area = lastScreen_;
  const PixelRect screen{0, 0, area.x, area.y};
  redrawn_ = 0;
  for (const PixelRect& d : dirty_) {
    PixelRect r = common(d, screen);
    if (r.empty()) continue;
    target_.clip(&r);
    target_.copyLayer({r.x - layerOrigin_.x, r.y - layerOrigin_.y, r.w, r.h}, r);
    redrawn_ += r.area();
    for (size_t i = 0; i < now_.order.size(); ++i) {
      const DrawCommand& c = now_.commands[now_.order[i]];
      if (!inLayer_[i] && overlaps(c.bounds(), r)) target_.draw(c, area, true);
    }
  }
  target_.clip(nullptr);
  return true;
}

bool FrameComposer::draw(glm::ivec2 screen, bool force) {
  bool keepsPixels = target_.keepsPixels();
  if (keepsPixels)
    for (DrawCommand& c : now_.commands) snapToPixels(c);
  bool same = drawnOnce_ && screen == lastScreen_ && sameAsLast();
  findShifts();
  countStill();
  if (!force && same) {
    // Nothing to draw; the stillness still counts (the last frame's
    // commands stay, and they are this frame's too).
    for (auto& s : seen_) {
      auto it = findSeen(lastSeen_, s.key);
      s.index = it->index;
    }
    lastSeen_.swap(seen_);
    return false;
  }
  chooseLayer(screen);
  bool partial = keepsPixels && !force && drawnOnce_ && screen == lastScreen_;
  if (!partial || !drawChanges()) {
    drawWhole(target_.size());
    redrawn_ = long(screen.x) * screen.y;
  }
  lastLayered_ = !layerKeys_.empty();
  inLayer_.swap(lastInLayer_);
  std::swap(now_, last_);
  lastSeen_.swap(seen_);
  lastScreen_ = screen;
  drawnOnce_ = true;
  ++drawnFrames_;
  return true;
}

}  // namespace pb
