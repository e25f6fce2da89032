#include "platform/render/sdl/sdl_draw_target.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "platform/render/shape_raster.h"
#include "platform/render/sdl/sdl_texture_cache.h"

namespace pb {
namespace {

// The engine's vertices are handed to SDL as they are.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, position) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, texCoord) == offsetof(SDL_Vertex, tex_coord));

SDL_Rect toSdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

void setColor(SDL_Texture* t, const glm::vec4& color) {
  Rgba8 c = toRgba8(color);
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, c.a);
}

std::uint32_t pack(const glm::vec4& v) {
  Rgba8 k = toRgba8(v);
  return std::uint32_t(k.r) << 24 | k.g << 16 | k.b << 8 | k.a;
}

}  // namespace

SdlDrawTarget::SdlDrawTarget(SDL_Renderer* sdl, SdlTextureCache& textures)
    : sdl_(sdl), textures_(textures) {
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  keepsPixels_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlDrawTarget::~SdlDrawTarget() { dropLayer(); }

glm::ivec2 SdlDrawTarget::size() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  return {w, h};
}

void SdlDrawTarget::clear(const glm::vec4& colour) {
  Rgba8 k = toRgba8(colour);
  SDL_SetRenderDrawColor(sdl_, k.r, k.g, k.b, 255);
  SDL_RenderClear(sdl_);
}

void SdlDrawTarget::drawShape(const DrawCommand& c, glm::ivec2 area) {
  if (c.size.x < 1.0f || c.size.y < 1.0f) return;
  // Only the part on the screen is worth a picture: a sky far wider than
  // the view is cut to it (unrotated shapes only).
  DrawCommand part = c;
  if (std::abs(c.angle) < 1e-3f && !c.ellipse && c.radius <= 0.0f) {
    int w = area.x, h = area.y;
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
    SDL_Rect at{int(part.center.x - part.size.x * 0.5f), int(part.center.y - part.size.y * 0.5f),
                int(part.size.x), int(part.size.y)};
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
  const Picture* pic = textures_.shape(
      part.ellipse, plain ? 1 : clampedPixels(part.size.x, 1, kMaxDrawnSide),
      clampedPixels(part.size.y, 1, kMaxDrawnSide), clampedPixels(part.radius, 0, kMaxDrawnSide),
      top, bottom);
  if (!pic) return;
  SDL_FRect dst{part.center.x - part.size.x * 0.5f, part.center.y - part.size.y * 0.5f,
                part.size.x, part.size.y};
  SDL_SetTextureColorMod(sdlTexture(*pic), 255, 255, 255);
  SDL_SetTextureAlphaMod(sdlTexture(*pic), 255);
  SDL_RenderCopyExF(sdl_, sdlTexture(*pic), nullptr, &dst, part.angle, nullptr, SDL_FLIP_NONE);
}

void SdlDrawTarget::draw(const DrawCommand& c, glm::ivec2 area, bool copies) {
  if (c.kind == DrawCommand::Kind::Triangles) {
    // Opaque shapes (skies, ground) need no blending, which is much faster.
    bool opaque = std::all_of(c.vertices.begin(), c.vertices.end(),
                              [](const Vertex& v) { return v.color.a == 255; });
    SDL_SetRenderDrawBlendMode(sdl_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(sdl_, nullptr, reinterpret_cast<const SDL_Vertex*>(c.vertices.data()),
                       int(c.vertices.size()), nullptr, 0);
    return;
  }
  if (c.kind == DrawCommand::Kind::Shape) {
    drawShape(c, area);
    return;
  }
  const Picture* pic = nullptr;
  if (c.kind == DrawCommand::Kind::Picture) pic = textures_.picture(c.key);
  if (c.kind == DrawCommand::Kind::Text) pic = textures_.text(c.key, c.font, c.pixelSize);
  if (c.kind == DrawCommand::Kind::Image) pic = textures_.image(c.key);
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
    SdlTextureCache::Form form{at.w, at.h, flip, int(std::lround(c.angle * 4.0f))};
    SDL_Point offset{0, 0};
    const Picture* copy =
        at.w != pic->width || at.h != pic->height || flip != 0 || form.quarterDegrees != 0
            ? textures_.drawnCopy(*pic, form, &offset)
            : nullptr;
    if (copy) {
      SDL_Rect to{at.x + offset.x, at.y + offset.y, copy->width, copy->height};
      setColor(sdlTexture(*copy), c.color);
      SDL_RenderCopy(sdl_, sdlTexture(*copy), nullptr, &to);
      return;
    }
  }
  setColor(sdlTexture(*pic), c.color);
  if (flip == 0 && !turned) {
    SDL_RenderCopyF(sdl_, sdlTexture(*pic), &src, &dst);
  } else {
    SDL_RenderCopyExF(sdl_, sdlTexture(*pic), &src, &dst, c.angle, nullptr, SDL_RendererFlip(flip));
  }
}

bool SdlDrawTarget::holdLayer(glm::ivec2 size, bool& madeAnew) {
  if (layer_ && layerSize_ != size) dropLayer();
  if (layer_) return true;
  madeAnew = true;
  // The layer has the pixel format of the picture it is copied into (a
  // window's, or an offscreen picture's RGBA): the software renderer blends
  // and scales alike only between equal formats.
  SDL_Window* window = SDL_RenderGetWindow(sdl_);
  Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32(SDL_PIXELFORMAT_RGBA32);
  if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_RGBA32;
  layer_ = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
  if (!layer_) return false;
  SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(layer_, SDL_ScaleModeNearest);
  layerSize_ = size;
  return true;
}

bool SdlDrawTarget::drawIntoLayer(bool into) {
  return SDL_SetRenderTarget(sdl_, into ? layer_ : nullptr) == 0;
}

void SdlDrawTarget::copyLayer(const PixelRect& from, const PixelRect& to) {
  SDL_Rect a = toSdl(from), b = toSdl(to);
  SDL_RenderCopy(sdl_, layer_, &a, &b);
}

void SdlDrawTarget::dropLayer() {
  if (layer_) SDL_DestroyTexture(layer_);
  layer_ = nullptr;
}

void SdlDrawTarget::clip(const PixelRect* r) {
  if (!r) {
    SDL_RenderSetClipRect(sdl_, nullptr);
    return;
  }
  SDL_Rect k = toSdl(*r);
  SDL_RenderSetClipRect(sdl_, &k);
}

}  // namespace pb
