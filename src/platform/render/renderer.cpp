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

namespace {

constexpr float kPi = 3.14159265358979f;
const glm::vec4 kClearColor{0.60f, 0.82f, 0.95f, 1.0f};

// A world thing waiting to be sorted: farther (larger z) first.
struct Pending {
  float z;
  int order;
  size_t index;
  std::vector<DrawCommand> commands;
};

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
  Pending p{s.gameObject().position().z, s.order, index, {}};
  p.commands.push_back(std::move(c));
  out.push_back(std::move(p));
}

void addShape(const ShapeRenderer& s, const Camera& cam, std::vector<Pending>& out, size_t index) {
  ScreenFrame f = screenFrameOf(s.gameObject(), cam);
  glm::vec4 bottom = s.bottomColor.r < 0.0f ? s.color : s.bottomColor;
  DrawCommand c =
      shapePictureCommand(s.shape == "ellipse", s.size, s.cornerRadius, f, s.color, bottom);
  Pending p{s.gameObject().position().z, s.order, index, {}};
  p.commands.push_back(std::move(c));
  out.push_back(std::move(p));
}

void addParticles(Canvas& canvas, const ParticleEffect& e, const Camera& cam,
                  std::vector<Pending>& out, size_t index) {
  auto parts = e.particles();
  if (parts.empty() || !canvas.textures().picture(e.picture)) return;
  float ppu = cam.pixelHeight() / (2.0f * std::max(1e-6f, cam.orthographicSize));
  Pending p{e.gameObject().position().z - 0.01f, 1000, index, {}};
  for (auto& q : parts) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Picture;
    c.key = e.picture;
    c.center = cam.worldToScreenPoint(q.position);
    c.size = glm::vec2(q.size * ppu);
    c.angle = q.rotation;
    c.color = {1.0f, 1.0f, 1.0f, q.alpha};
    p.commands.push_back(std::move(c));
  }
  out.push_back(std::move(p));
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
      textures_(std::make_unique<TextureCache>(sdl, engine.assets(), engine.log())) {
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  engine_.addAssetReleaser(this, [this] { textures_->releaseUnused(); });
}

Renderer::~Renderer() { engine_.removeAssetReleasers(this); }

TextureCache& Renderer::textures() { return *textures_; }

void Renderer::deviceReset() {
  textures_->clear();
  drawnOnce_ = false;
}

void Renderer::collect(Canvas& canvas) {
  const auto& objects = engine_.objects();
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
      for (auto& [w, i] : widgets) w->draw(canvas, *cam);
      continue;
    }
    std::vector<Pending> pending;
    for (size_t i = 0; i < objects.size(); ++i) {
      GameObject& o = *objects[i];
      if (!o.activeInHierarchy()) continue;
      for (auto& comp : o.components()) {
        if (!comp->isRunning()) continue;
        if (auto* s = dynamic_cast<SpriteRenderer*>(comp.get())) {
          addSprite(canvas, *s, *cam, pending, i);
        } else if (auto* sh = dynamic_cast<ShapeRenderer*>(comp.get())) {
          addShape(*sh, *cam, pending, i);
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
      for (auto& c : p.commands) canvas.add(std::move(c));
  }
  for (auto& o : objects) {
    if (!o->activeInHierarchy()) continue;
    if (auto* t = o->get<PlainText>(); t && t->isRunning()) t->draw(canvas);
  }
}

void Renderer::execute(const Canvas& canvas) {
  SDL_Color clear = toSdlColor(kClearColor);
  SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, 255);
  SDL_RenderClear(sdl_);
  for (auto& c : canvas.commands()) {
    if (c.kind == DrawCommand::Kind::Triangles) {
      // Opaque shapes (skies, ground) need no blending, which is much faster.
      bool opaque = std::all_of(c.vertices.begin(), c.vertices.end(),
                                [](const SDL_Vertex& v) { return v.color.a == 255; });
      SDL_SetRenderDrawBlendMode(sdl_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(sdl_, nullptr, c.vertices.data(), int(c.vertices.size()), nullptr, 0);
      continue;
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
      if (c.size.x < 1.0f || c.size.y < 1.0f) continue;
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
        if (x1 <= x0 || y1 <= y0) continue;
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
      if (!pic) continue;
      SDL_FRect dst{part.center.x - part.size.x * 0.5f, part.center.y - part.size.y * 0.5f,
                    part.size.x, part.size.y};
      SDL_SetTextureColorMod(pic->texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(pic->texture, 255);
      SDL_RenderCopyExF(sdl_, pic->texture, nullptr, &dst, part.angle, nullptr, SDL_FLIP_NONE);
      continue;
    }
    if (!pic) continue;
    float fill = std::isnan(c.fill) ? 0.0f : std::clamp(c.fill, 0.0f, 1.0f);
    if (fill <= 0.0f) continue;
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

bool Renderer::draw(bool force) {
  Canvas canvas(*textures_);
  collect(canvas);
  std::uint64_t fp = canvas.fingerprint() ^ (std::uint64_t(engine_.input().screenWidth) << 40) ^
                     std::uint64_t(engine_.input().screenHeight);
  textures_->endFrame();
  if (!force && drawnOnce_ && fp == lastFingerprint_) return false;
  execute(canvas);
  lastFingerprint_ = fp;
  drawnOnce_ = true;
  return true;
}

}  // namespace pb
