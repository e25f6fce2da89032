#include "platform/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/anim/particle_effect.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render/canvas.h"
#include "platform/render/plain_text.h"
#include "platform/render/shape_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture_cache.h"
#include "platform/render/widget.h"

namespace pb {

// A world thing waiting to be sorted: farther (larger z) first. Its commands
// are canvas commands [first, first + count).
struct Renderer::Pending {
  float z;
  int order;
  size_t index;
  int first;
  int count;
};

namespace {

constexpr float kPi = 3.14159265358979f;
const glm::vec4 kClearColor{0.60f, 0.82f, 0.95f, 1.0f};

// Things that stood still this many frames may go into the cached layer.
constexpr int kStillFrames = 30;

using Pending = Renderer::Pending;

void addSprite(Canvas& canvas, const SpriteRenderer& s, const Camera& cam,
               std::vector<Pending>& out, size_t index) {
  const std::string& name = s.shownPicture();
  if (name.empty()) return;
  const Picture* pic = canvas.textures().picture(name);
  if (!pic) return;
  ScreenFrame f = screenFrameOf(s.gameObject(), cam, s.frameOffset());
  float sx = glm::length(f.ax), sy = glm::length(f.ay);
  if (sx < 1e-6f || sy < 1e-6f) return;
  bool mirrored = f.mirrored();
  glm::vec2 xdir = mirrored ? -f.ax : f.ax;
  float angle = std::atan2(xdir.y, xdir.x) * 180.0f / kPi - s.frameRotation();
  float h = s.size.y > 0.0f ? s.size.y : s.size.x * pic->height / float(std::max(1, pic->width));
  DrawCommand c;
  c.kind = DrawCommand::Kind::Picture;
  c.key = name;
  c.center = f.center;
  c.size = {s.size.x * sx * s.frameScale().x, h * sy * s.frameScale().y};
  c.angle = angle;
  c.flipX = mirrored != s.flipX;
  c.flipY = s.flipY;
  c.color = s.tint;
  out.push_back({s.gameObject().position().z, s.order, index, int(canvas.commands().size()), 1});
  canvas.setSource(&s);
  canvas.add(std::move(c));
}

void addShape(Canvas& canvas, const ShapeRenderer& s, const Camera& cam, std::vector<Pending>& out,
              size_t index) {
  ScreenFrame f = screenFrameOf(s.gameObject(), cam);
  glm::vec4 bottom = s.bottomColor.r < 0.0f ? s.color : s.bottomColor;
  out.push_back({s.gameObject().position().z, s.order, index, int(canvas.commands().size()), 1});
  canvas.setSource(&s);
  canvas.add(shapePictureCommand(s.shape == "ellipse", s.size, s.cornerRadius, f, s.color, bottom));
}

void addParticles(Canvas& canvas, const ParticleEffect& e, const Camera& cam,
                  std::vector<Pending>& out, size_t index) {
  auto parts = e.particles();
  if (parts.empty() || !canvas.textures().picture(e.picture)) return;
  float ppu = cam.pixelHeight() / (2.0f * std::max(1e-6f, cam.orthographicSize));
  out.push_back({e.gameObject().position().z - 0.01f, 1000, index, int(canvas.commands().size()),
                 int(parts.size())});
  canvas.setSource(&e);
  for (auto& q : parts) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Picture;
    c.key = e.picture;
    c.center = cam.worldToScreenPoint(q.position);
    c.size = glm::vec2(q.size * ppu);
    c.angle = q.rotation;
    c.color = {1.0f, 1.0f, 1.0f, q.alpha};
    canvas.add(std::move(c));
  }
}

void setColor(SDL_Texture* t, const glm::vec4& color) {
  SDL_Color c = toSdlColor(color);
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, c.a);
}

}  // namespace

Renderer::Renderer(Engine& engine, SDL_Renderer* sdl)
    : engine_(engine),
      sdl_(sdl),
      textures_(std::make_unique<TextureCache>(sdl, engine.assets(), engine.log())),
      current_(*textures_),
      last_(*textures_) {
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  keepsPixels_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  engine_.addAssetReleaser(this, [this] { textures_->releaseUnused(); });
}

Renderer::~Renderer() {
  engine_.removeAssetReleasers(this);
  if (layer_) SDL_DestroyTexture(layer_);
}

TextureCache& Renderer::textures() { return *textures_; }

void Renderer::deviceReset() {
  textures_->clear();
  if (layer_) SDL_DestroyTexture(layer_);
  layer_ = nullptr;
  composedKeys_.clear();
  drawnOnce_ = false;
}

void Renderer::collect(Canvas& canvas, std::vector<int>& order) {
  canvas.clear();
  order.clear();
  const auto& objects = engine_.objects();
  auto takeNew = [&](size_t from) {
    for (size_t k = from; k < canvas.commands().size(); ++k) order.push_back(int(k));
  };
  for (Camera* cam : Camera::all(engine_)) {
    bool gui = cam->gameObject().tag() == kGuiCameraTag;
    if (gui) {
      std::vector<std::pair<Widget*, size_t>> widgets;
      for (size_t i = 0; i < objects.size(); ++i) {
        GameObject& o = *objects[i];
        if (!o.activeInHierarchy()) continue;
        for (auto& comp : o.components())
          if (auto* w = dynamic_cast<Widget*>(comp.get()); w && w->isRunning())
            widgets.push_back({w, i});
      }
      std::stable_sort(widgets.begin(), widgets.end(),
                       [](auto& a, auto& b) { return a.first->depth < b.first->depth; });
      size_t from = canvas.commands().size();
      for (auto& [w, i] : widgets) {
        canvas.setSource(w);
        w->draw(canvas, *cam);
      }
      takeNew(from);
      continue;
    }
    std::vector<Pending>& pending = pending_;
    pending.clear();
    for (size_t i = 0; i < objects.size(); ++i) {
      GameObject& o = *objects[i];
      if (!o.activeInHierarchy()) continue;
      for (auto& comp : o.components()) {
        if (!comp->isRunning()) continue;
        if (auto* s = dynamic_cast<SpriteRenderer*>(comp.get())) {
          addSprite(canvas, *s, *cam, pending, i);
        } else if (auto* sh = dynamic_cast<ShapeRenderer*>(comp.get())) {
          addShape(canvas, *sh, *cam, pending, i);
        } else if (auto* e = dynamic_cast<ParticleEffect*>(comp.get())) {
          addParticles(canvas, *e, *cam, pending, i);
        }
      }
    }
    std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
      if (a.z != b.z) return a.z > b.z;
      if (a.order != b.order) return a.order < b.order;
      return a.index < b.index;
    });
    for (auto& p : pending)
      for (int k = 0; k < p.count; ++k) order.push_back(p.first + k);
  }
  size_t from = canvas.commands().size();
  for (auto& o : objects) {
    if (!o->activeInHierarchy()) continue;
    if (auto* t = o->get<PlainText>(); t && t->isRunning()) {
      canvas.setSource(t);
      t->draw(canvas);
    }
  }
  takeNew(from);
}

void Renderer::executeOne(const DrawCommand& c) {
  {
    if (c.kind == DrawCommand::Kind::Triangles) {
      // Opaque shapes (skies, ground) need no blending, which is much faster.
      bool opaque = std::all_of(c.vertices.begin(), c.vertices.end(),
                                [](const SDL_Vertex& v) { return v.color.a == 255; });
      SDL_SetRenderDrawBlendMode(sdl_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(sdl_, nullptr, c.vertices.data(), int(c.vertices.size()), nullptr, 0);
      return;
    }
    const Picture* pic = nullptr;
    if (c.kind == DrawCommand::Kind::Picture) pic = textures_->picture(c.key);
    if (c.kind == DrawCommand::Kind::Text) pic = textures_->text(c.key, c.font, c.pixelSize);
    if (c.kind == DrawCommand::Kind::Image) pic = textures_->image(c.key);
    if (c.kind == DrawCommand::Kind::Shape) {
      auto pack = [](const glm::vec4& v) {
        SDL_Color k = toSdlColor(v);
        return std::uint32_t(k.r) << 24 | k.g << 16 | k.b << 8 | k.a;
      };
      if (c.size.x < 1.0f || c.size.y < 1.0f) return;
      // Only the part on the screen is worth a picture: a sky far wider than
      // the view is cut to it (unrotated shapes only).
      DrawCommand part = c;
      if (std::abs(c.angle) < 1e-3f && !c.ellipse && c.radius <= 0.0f) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        float x0 = std::max(c.center.x - c.size.x * 0.5f, -2.0f);
        float x1 = std::min(c.center.x + c.size.x * 0.5f, w + 2.0f);
        float top = c.center.y - c.size.y * 0.5f, y0 = std::max(top, -2.0f);
        float y1 = std::min(c.center.y + c.size.y * 0.5f, h + 2.0f);
        if (x1 <= x0 || y1 <= y0) return;
        float t0 = (y0 - top) / c.size.y, t1 = (y1 - top) / c.size.y;
        part.color = glm::mix(c.color, c.bottomColor, t0);
        part.bottomColor = glm::mix(c.color, c.bottomColor, t1);
        // A gradient rectangle needs just one column; it is stretched sideways.
        part.size = {std::round(x1 - x0), std::round(y1 - y0)};
        part.center = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
      }
      bool plain = !part.ellipse && part.radius <= 0.0f;
      pic = textures_->shape(part.ellipse, plain ? 1 : clampedPixels(part.size.x, 1, kMaxDrawnSide),
                             clampedPixels(part.size.y, 1, kMaxDrawnSide),
                             clampedPixels(part.radius, 0, kMaxDrawnSide), pack(part.color),
                             pack(part.bottomColor));
      if (!pic) return;
      SDL_FRect dst{part.center.x - part.size.x * 0.5f, part.center.y - part.size.y * 0.5f,
                    part.size.x, part.size.y};
      SDL_SetTextureColorMod(pic->texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(pic->texture, 255);
      SDL_RenderCopyExF(sdl_, pic->texture, nullptr, &dst, part.angle, nullptr, SDL_FLIP_NONE);
      return;
    }
    if (!pic) return;
    float fill = std::isnan(c.fill) ? 0.0f : std::clamp(c.fill, 0.0f, 1.0f);
    if (fill <= 0.0f) return;
    SDL_Rect src{0, 0, clampedPixels(pic->width * fill + 0.5f, 1, pic->width), pic->height};
    float w = c.size.x * fill;
    // A partly filled picture keeps its left edge where the whole one has it.
    glm::vec2 left = c.center - glm::vec2(c.size.x * 0.5f, 0.0f);
    SDL_FRect dst{c.fill < 1.0f ? left.x : c.center.x - w * 0.5f, c.center.y - c.size.y * 0.5f, w,
                  c.size.y};
    setColor(pic->texture, c.color);
    int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
    if (flip == 0 && std::abs(c.angle) < 1e-3f) {
      SDL_RenderCopyF(sdl_, pic->texture, &src, &dst);
    } else {
      SDL_RenderCopyExF(sdl_, pic->texture, &src, &dst, c.angle, nullptr, SDL_RendererFlip(flip));
    }
  }
}

// Where `key` is or would be in a sorted list of seen commands.
std::vector<Renderer::Seen>::const_iterator Renderer::findSeen(const std::vector<Seen>& seen,
                                                               Key key) {
  return std::lower_bound(seen.begin(), seen.end(), key,
                          [](const Seen& a, const Key& k) { return a.key < k; });
}

void Renderer::countStill() {
  // This frame's keys, sorted, each with how long its command has looked the
  // same (found in the last drawn frame by binary search).
  seen_.clear();
  const auto& now = current_.commands();
  for (int i : order_) seen_.push_back({{now[i].source, now[i].part}, i, 0});
  std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) { return a.key < b.key; });
  for (auto& s : seen_) {
    auto it = findSeen(lastSeen_, s.key);
    if (it != lastSeen_.end() && it->key == s.key &&
        now[s.index].looksLike(last_.commands()[it->index]))
      s.still = it->still + 1;
  }
}

bool Renderer::sameAsLast() const {
  if (order_.size() != lastOrder_.size()) return false;
  for (size_t i = 0; i < order_.size(); ++i) {
    const DrawCommand& a = current_.commands()[order_[i]];
    const DrawCommand& b = last_.commands()[lastOrder_[i]];
    if (a.source != b.source || a.part != b.part || !a.looksLike(b)) return false;
  }
  return true;
}

void Renderer::chooseLayer() {
  // A command that stood still goes into the layer unless something moving
  // is drawn before it where it lies: drawn earlier, it would cover that.
  inLayer_.assign(order_.size(), 0);
  moving_.clear();
  layerKeys_.clear();
  for (size_t i = 0; i < order_.size(); ++i) {
    const DrawCommand& c = current_.commands()[order_[i]];
    Key key{c.source, c.part};
    auto it = findSeen(seen_, key);
    SDL_Rect b = c.bounds();
    bool still = it != seen_.end() && it->key == key && it->still >= kStillFrames;
    bool covers = std::any_of(moving_.begin(), moving_.end(),
                              [&](const SDL_Rect& m) { return SDL_HasIntersection(&m, &b); });
    if (still && !covers) {
      inLayer_[i] = 1;
      layerKeys_.push_back(key);
    } else {
      moving_.push_back(b);
    }
  }
}

bool Renderer::composeLayer(int w, int h) {
  if (layer_ && (layerW_ != w || layerH_ != h)) {
    SDL_DestroyTexture(layer_);
    layer_ = nullptr;
  }
  if (!layer_) {
    composedKeys_.clear();
    // The layer has the pixel format of the picture it is copied into (a
    // window's, or an offscreen picture's RGBA): the software renderer blends
    // and scales alike only between equal formats.
    SDL_Window* window = SDL_RenderGetWindow(sdl_);
    Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32(SDL_PIXELFORMAT_RGBA32);
    if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_RGBA32;
    layer_ = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!layer_) return false;
    SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(layer_, SDL_ScaleModeNearest);
    layerW_ = w;
    layerH_ = h;
  }
  if (composedKeys_ == layerKeys_) return true;
  if (SDL_SetRenderTarget(sdl_, layer_) != 0) return false;
  SDL_Color clear = toSdlColor(kClearColor);
  SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, 255);
  SDL_RenderClear(sdl_);
  for (size_t i = 0; i < order_.size(); ++i)
    if (inLayer_[i]) executeOne(current_.commands()[order_[i]]);
  SDL_SetRenderTarget(sdl_, nullptr);
  composedKeys_ = layerKeys_;
  return true;
}

void Renderer::execute() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  bool layered = !layerKeys_.empty() && composeLayer(w, h);
  if (!layered) layerKeys_.clear();
  if (layered) {
    SDL_RenderCopy(sdl_, layer_, nullptr, nullptr);
  } else {
    SDL_Color clear = toSdlColor(kClearColor);
    SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(sdl_);
  }
  for (size_t i = 0; i < order_.size(); ++i)
    if (!layered || !inLayer_[i]) executeOne(current_.commands()[order_[i]]);
}

bool Renderer::executeChanges() {
  // Only between two frames on the same layer, with the moving things in
  // the same order (a change of order shows where they overlap).
  if (!lastLayered_ || layerKeys_.empty() || composedKeys_ != layerKeys_ || !layer_) return false;
  const auto& now = current_.commands();
  const auto& before = last_.commands();
  auto keyOf = [](const DrawCommand& c) { return Key{c.source, c.part}; };
  size_t j = 0;
  for (size_t i = 0; i < order_.size(); ++i) {
    if (inLayer_[i]) continue;
    while (j < lastOrder_.size() && lastInLayer_[j]) ++j;
    if (j == lastOrder_.size() || keyOf(now[order_[i]]) != keyOf(before[lastOrder_[j]]))
      return false;
    ++j;
  }
  while (j < lastOrder_.size() && lastInLayer_[j]) ++j;
  if (j != lastOrder_.size()) return false;

  // Where something changed: its old and its new place. Then everything
  // moving that touches such a place is drawn again whole, so its place
  // joins them, until nothing more touches them.
  dirty_.clear();
  redraw_.assign(order_.size(), 0);
  j = 0;
  for (size_t i = 0; i < order_.size(); ++i) {
    if (inLayer_[i]) continue;
    while (lastInLayer_[j]) ++j;
    const DrawCommand& a = now[order_[i]];
    const DrawCommand& b = before[lastOrder_[j++]];
    if (a.looksLike(b)) continue;
    dirty_.push_back(a.bounds());
    dirty_.push_back(b.bounds());
    redraw_[i] = 1;
  }
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < order_.size(); ++i) {
      if (inLayer_[i] || redraw_[i]) continue;
      SDL_Rect r = now[order_[i]].bounds();
      if (std::none_of(dirty_.begin(), dirty_.end(),
                       [&](const SDL_Rect& d) { return SDL_HasIntersection(&d, &r); }))
        continue;
      redraw_[i] = 1;
      dirty_.push_back(r);
      grew = true;
    }
  }
  SDL_Rect screen{0, 0, layerW_, layerH_};
  redrawn_ = 0;
  for (const SDL_Rect& d : dirty_) {
    SDL_Rect r;
    if (!SDL_IntersectRect(&d, &screen, &r)) continue;
    SDL_RenderCopy(sdl_, layer_, &r, &r);
    redrawn_ += long(r.w) * r.h;
  }
  for (size_t i = 0; i < order_.size(); ++i)
    if (redraw_[i]) executeOne(now[order_[i]]);
  return true;
}

bool Renderer::draw(bool force) {
  collect(current_, order_);
  textures_->endFrame();
  int w = engine_.input().screenWidth, h = engine_.input().screenHeight;
  bool same = drawnOnce_ && w == lastW_ && h == lastH_ && sameAsLast();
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
  chooseLayer();
  bool partial = keepsPixels_ && !force && drawnOnce_ && w == lastW_ && h == lastH_;
  if (!partial || !executeChanges()) {
    execute();
    redrawn_ = long(w) * h;
  }
  lastLayered_ = !layerKeys_.empty();
  inLayer_.swap(lastInLayer_);
  current_.commands().swap(last_.commands());
  order_.swap(lastOrder_);
  lastSeen_.swap(seen_);
  lastW_ = w;
  lastH_ = h;
  drawnOnce_ = true;
  return true;
}

}  // namespace pb
