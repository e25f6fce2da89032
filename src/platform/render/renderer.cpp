#include "platform/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/particle_drawing.h"
#include "platform/render/plain_text.h"
#include "platform/render/shape_raster.h"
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

void addParticles(Canvas& canvas, const Component& owner, const ParticleDrawing& e,
                  const Camera& cam, std::vector<Pending>& out, size_t index) {
  auto parts = e.particles();
  if (parts.empty() || !canvas.textures().picture(e.particlePicture())) return;
  float ppu = cam.pixelHeight() / (2.0f * std::max(1e-6f, cam.orthographicSize));
  out.push_back({owner.gameObject().position().z - 0.01f, 1000, index,
                 int(canvas.commands().size()), int(parts.size())});
  canvas.setSource(&owner);
  for (auto& q : parts) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Picture;
    c.key = e.particlePicture();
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
    SDL_Color k = toSdlColor(*colour);
    *colour = glm::vec4(k.r, k.g, k.b, k.a) / 255.0f;
  }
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
  composedView_ = layerView_ = nullptr;
  drawnOnce_ = false;
}

void Renderer::collect(Canvas& canvas, std::vector<int>& order) {
  canvas.clear();
  order.clear();
  const auto& objects = engine_.objects();
  auto takeNew = [&](size_t from) {
    for (size_t k = from; k < canvas.commands().size(); ++k) order.push_back(int(k));
  };
  views_.clear();
  viewOf_.clear();
  // Each camera's commands are marked with it; in software its picture is
  // put on whole pixels (moved by less than half a pixel), so that when the
  // camera slides, what stands in its world moves by whole pixels.
  auto endView = [&](const Camera& cam, size_t from) {
    glm::vec2 origin = cam.worldToScreenPoint({0.0f, 0.0f, 0.0f});
    View v{&cam, origin, cam.worldToScreenVector({1.0f, 0.0f, 0.0f}),
           cam.worldToScreenVector({0.0f, 1.0f, 0.0f})};
    if (keepsPixels_ && std::isfinite(origin.x) && std::isfinite(origin.y)) {
      v.origin = glm::round(origin);
      glm::vec2 by = v.origin - origin;
      if (by != glm::vec2(0.0f))
        for (size_t k = from; k < canvas.commands().size(); ++k) canvas.commands()[k].moveBy(by);
    }
    viewOf_.resize(canvas.commands().size(), int(views_.size()));
    views_.push_back(v);
  };
  for (Camera* cam : Camera::all(engine_)) {
    size_t viewFrom = canvas.commands().size();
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
      endView(*cam, viewFrom);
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
        } else if (auto* e = dynamic_cast<ParticleDrawing*>(comp.get())) {
          addParticles(canvas, *comp, *e, *cam, pending, i);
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
    endView(*cam, viewFrom);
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
  viewOf_.resize(canvas.commands().size(), -1);
}

void Renderer::executeOne(const DrawCommand& c, bool copies) {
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
        int w = areaW_, h = areaH_;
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
      std::uint32_t top = pack(part.color), bottom = pack(part.bottomColor);
      if (plain && keepsPixels_ && std::abs(part.angle) < 1e-3f && (top & 0xFF) == 255 &&
          (bottom & 0xFF) == 255) {
        // An opaque gradient (a sky, the ground) as a fill per row, in the
        // colours its one-pixel-wide picture has: stretching that picture
        // would make the software renderer take a scratch picture as large
        // as the whole shape on every draw.
        int rows = clampedPixels(part.size.y, 1, kMaxDrawnSide);
        SDL_Rect at{int(part.center.x - part.size.x * 0.5f),
                    int(part.center.y - part.size.y * 0.5f), int(part.size.x), int(part.size.y)};
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        for (int y = 0; y < std::min(rows, at.h); ++y) {
          std::array<float, 4> rgb = gradientRow(top, bottom, y, rows);
          SDL_SetRenderDrawColor(sdl_, Uint8(rgb[0]), Uint8(rgb[1]), Uint8(rgb[2]), 255);
          SDL_Rect row{at.x, at.y + y, at.w, 1};
          SDL_RenderFillRect(sdl_, &row);
        }
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        return;
      }
      pic = textures_->shape(part.ellipse, plain ? 1 : clampedPixels(part.size.x, 1, kMaxDrawnSide),
                             clampedPixels(part.size.y, 1, kMaxDrawnSide),
                             clampedPixels(part.radius, 0, kMaxDrawnSide), top, bottom);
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
    int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
    bool turned = std::abs(c.angle) >= 1e-3f;
    if (copies && keepsPixels_ && c.fill >= 1.0f) {
      // The software renderer scales and turns a picture again on every
      // draw: a figure drawn again and again in one form is drawn from a
      // copy in that form. The rectangle is the one the renderer itself
      // would take from the floating-point one.
      SDL_Rect at{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
      TextureCache::Form form{at.w, at.h, flip, int(std::lround(c.angle * 4.0f))};
      SDL_Point offset{0, 0};
      const Picture* copy =
          at.w != pic->width || at.h != pic->height || flip != 0 || form.quarterDegrees != 0
              ? textures_->drawnCopy(*pic, form, &offset)
              : nullptr;
      if (copy) {
        SDL_Rect to{at.x + offset.x, at.y + offset.y, copy->width, copy->height};
        setColor(copy->texture, c.color);
        SDL_RenderCopy(sdl_, copy->texture, nullptr, &to);
        return;
      }
    }
    setColor(pic->texture, c.color);
    if (flip == 0 && !turned) {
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

void Renderer::findShifts() {
  // A camera's picture slid when it is drawn at the same scale and turn as
  // in the last drawn frame and its origin moved.
  shifts_.assign(views_.size(), glm::vec2(NAN));
  for (size_t v = 0; v < views_.size(); ++v) {
    for (const View& old : lastViews_) {
      if (old.camera != views_[v].camera) continue;
      if (glm::all(glm::lessThan(glm::abs(old.ax - views_[v].ax), glm::vec2(1e-4f))) &&
          glm::all(glm::lessThan(glm::abs(old.ay - views_[v].ay), glm::vec2(1e-4f))))
        shifts_[v] = views_[v].origin - old.origin;
      break;
    }
  }
}

glm::vec2 Renderer::shiftOfCamera(const Camera* camera) const {
  for (size_t v = 0; v < views_.size(); ++v)
    if (views_[v].camera == camera) return shifts_[v];
  return glm::vec2(NAN);
}

glm::vec2 Renderer::shiftOf(int command) const {
  int v = viewOf_[command];
  return v < 0 ? glm::vec2(0.0f) : shifts_[v];
}

void Renderer::countStill() {
  // This frame's keys, sorted, each with how long its command has looked the
  // same in its camera's world (found in the last drawn frame by binary
  // search): the same as then, moved as far as its camera's picture slid.
  seen_.clear();
  const auto& now = current_.commands();
  for (int i : order_) seen_.push_back({{now[i].source, now[i].part}, i, 0});
  std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) { return a.key < b.key; });
  for (auto& s : seen_) {
    auto it = findSeen(lastSeen_, s.key);
    if (it == lastSeen_.end() || it->key != s.key) continue;
    int v = viewOf_[s.index], lv = lastViewOf_[it->index];
    if ((v < 0) != (lv < 0) || (v >= 0 && views_[v].camera != lastViews_[lv].camera)) continue;
    glm::vec2 by = shiftOf(s.index);
    if (std::isfinite(by.x) && std::isfinite(by.y) &&
        now[s.index].looksLike(last_.commands()[it->index], by))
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

void Renderer::pickLayer(const Camera* view) {
  // A command that stood still goes into the layer unless something moving
  // is drawn before it where it lies: drawn earlier, it would cover that.
  // A layer sliding with a camera takes only that camera's things; one
  // standing on the screen only things whose camera did not slide now.
  inLayer_.assign(order_.size(), 0);
  moving_.clear();
  layerKeys_.clear();
  for (size_t i = 0; i < order_.size(); ++i) {
    int k = order_[i];
    const DrawCommand& c = current_.commands()[k];
    Key key{c.source, c.part};
    auto it = findSeen(seen_, key);
    SDL_Rect b = c.bounds();
    int v = viewOf_[k];
    bool fits = view ? v >= 0 && views_[v].camera == view : shiftOf(k) == glm::vec2(0.0f);
    bool still = fits && it != seen_.end() && it->key == key && it->still >= kStillFrames;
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

void Renderer::chooseLayer(int w, int h) {
  // Which camera's picture slid since the last drawn frame: one alone gets a
  // layer that slides with it (it keeps it while nothing in it changes);
  // with more, or a zoom, the layer stands on the screen.
  const Camera* sliding = nullptr;
  bool several = false;
  for (size_t v = 0; v < views_.size(); ++v) {
    if (shifts_[v] == glm::vec2(0.0f)) continue;
    if (!std::isfinite(shifts_[v].x) || !std::isfinite(shifts_[v].y) ||
        (sliding && sliding != views_[v].camera))
      several = true;
    sliding = views_[v].camera;
  }
  if (sliding) lastSlide_ = drawnFrames_;
  // The texture slides with its camera.
  lastLayerOrigin_ = layerOrigin_;
  if (composedView_) {
    glm::vec2 by = shiftOfCamera(composedView_);
    if (std::isfinite(by.x) && std::isfinite(by.y)) layerOrigin_ += glm::ivec2(glm::round(by));
  }
  const Camera* view = several ? nullptr : sliding ? sliding : layerView_;
  pickLayer(view);
  bool covered = layerOrigin_.x <= 0 && layerOrigin_.y <= 0 && layerOrigin_.x + layerW_ >= w &&
                 layerOrigin_.y + layerH_ >= h;
  bool kept = layer_ && composedView_ == view && composedKeys_ == layerKeys_ && covered;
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
    margin_ = {view && by.x != 0.0f ? w / 6 : 0, view && by.y != 0.0f ? h / 6 : 0};
  }
}

bool Renderer::composeLayer(int w, int h) {
  int lw = w + 2 * margin_.x, lh = h + 2 * margin_.y;
  if (layer_ && (layerW_ != lw || layerH_ != lh)) {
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
    layer_ = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_TARGET, lw, lh);
    if (!layer_) return false;
    SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(layer_, SDL_ScaleModeNearest);
    layerW_ = lw;
    layerH_ = lh;
  }
  if (composedKeys_ == layerKeys_ && composedView_ == layerView_) return true;
  if (SDL_SetRenderTarget(sdl_, layer_) != 0) return false;
  SDL_Color clear = toSdlColor(kClearColor);
  SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, 255);
  SDL_RenderClear(sdl_);
  areaW_ = lw;
  areaH_ = lh;
  glm::vec2 by(margin_);
  for (size_t i = 0; i < order_.size(); ++i) {
    if (!inLayer_[i]) continue;
    const DrawCommand& c = current_.commands()[order_[i]];
    if (by == glm::vec2(0.0f)) {
      executeOne(c, false);
    } else {
      DrawCommand moved = c;
      moved.moveBy(by);
      executeOne(moved, false);
    }
  }
  areaW_ = w;
  areaH_ = h;
  SDL_SetRenderTarget(sdl_, nullptr);
  composedKeys_ = layerKeys_;
  composedView_ = layerView_;
  layerOrigin_ = lastLayerOrigin_ = -margin_;
  return true;
}

void Renderer::execute() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  areaW_ = w;
  areaH_ = h;
  bool layered = !layerKeys_.empty() && composeLayer(w, h);
  if (!layered) {
    layerKeys_.clear();
    composedView_ = nullptr;
  }
  if (layered) {
    SDL_Rect from{-layerOrigin_.x, -layerOrigin_.y, w, h}, to{0, 0, w, h};
    SDL_RenderCopy(sdl_, layer_, &from, &to);
  } else {
    SDL_Color clear = toSdlColor(kClearColor);
    SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(sdl_);
  }
  // Copies at drawn size only for the moving things over a layer: a whole
  // scene of them would be a second copy of everything.
  for (size_t i = 0; i < order_.size(); ++i)
    if (!layered || !inLayer_[i]) executeOne(current_.commands()[order_[i]], layered);
}

bool Renderer::executeChanges() {
  // Only between two frames on the same layer, where it was, with the
  // moving things in the same order (a change of order shows where they
  // overlap).
  if (!lastLayered_ || layerKeys_.empty() || composedKeys_ != layerKeys_ || !layer_ ||
      composedView_ != layerView_ || layerOrigin_ != lastLayerOrigin_)
    return false;
  areaW_ = lastW_;
  areaH_ = lastH_;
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

  // Where something changed: its old and its new place, joined where they
  // overlap (a figure's two places mostly do). Each such place is drawn
  // again alone: the layer, then every moving thing that reaches into it,
  // held inside it.
  dirty_.clear();
  j = 0;
  for (size_t i = 0; i < order_.size(); ++i) {
    if (inLayer_[i]) continue;
    while (lastInLayer_[j]) ++j;
    const DrawCommand& a = now[order_[i]];
    const DrawCommand& b = before[lastOrder_[j++]];
    if (a.looksLike(b)) continue;
    dirty_.push_back(a.bounds());
    dirty_.push_back(b.bounds());
  }
  SDL_Rect screen{0, 0, lastW_, lastH_};
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t a = 0; a < dirty_.size() && !joined; ++a)
      for (size_t b = a + 1; b < dirty_.size() && !joined; ++b)
        if (SDL_HasIntersection(&dirty_[a], &dirty_[b])) {
          SDL_UnionRect(&dirty_[a], &dirty_[b], &dirty_[a]);
          dirty_.erase(dirty_.begin() + long(b));
          joined = true;
        }
  }
  redrawn_ = 0;
  for (const SDL_Rect& d : dirty_) {
    SDL_Rect r;
    if (!SDL_IntersectRect(&d, &screen, &r)) continue;
    SDL_RenderSetClipRect(sdl_, &r);
    SDL_Rect from{r.x - layerOrigin_.x, r.y - layerOrigin_.y, r.w, r.h};
    SDL_RenderCopy(sdl_, layer_, &from, &r);
    redrawn_ += long(r.w) * r.h;
    for (size_t i = 0; i < order_.size(); ++i) {
      if (inLayer_[i]) continue;
      SDL_Rect b = now[order_[i]].bounds();
      if (SDL_HasIntersection(&b, &r)) executeOne(now[order_[i]], true);
    }
  }
  SDL_RenderSetClipRect(sdl_, nullptr);
  return true;
}

bool Renderer::draw(bool force) {
  collect(current_, order_);
  if (keepsPixels_)
    for (DrawCommand& c : current_.commands()) snapToPixels(c);
  textures_->endFrame();
  int w = engine_.input().screenWidth, h = engine_.input().screenHeight;
  bool same = drawnOnce_ && w == lastW_ && h == lastH_ && sameAsLast();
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
  chooseLayer(w, h);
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
  lastViews_.swap(views_);
  lastViewOf_.swap(viewOf_);
  lastW_ = w;
  lastH_ = h;
  drawnOnce_ = true;
  ++drawnFrames_;
  return true;
}

}  // namespace pb
