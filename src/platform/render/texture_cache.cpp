/*
 * Turns picture files, emoji, texts, computed shapes and images handed in by callers into textures
 * of one SDL renderer, and caches them. picture(), text() and shape() find their key or else build
 * a surface, upload it through make(), free it and store the entry, then stamp it with the current
 * frame. A failed build is stored with a null texture, so it is not repeated on the next ask.
 * endFrame() advances the frame count by which entries age. Returned pointers lead into the maps
 * and hold until their entry is erased.
 */
#include "platform/render/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/assets/asset_source.h"
#include "platform/log.h"

namespace pb {

namespace {

// The label fonts ship in the content.
const char* fontFile(FontKind kind) {
  switch (kind) {
    case FontKind::Rounded:
      return "fonts/ComicNeue-Bold.otf";
    // This path and the next are absolute and opened straight from the file system; font() reads
    // only the Rounded one through content_.
    case FontKind::Cjk:
      return "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    case FontKind::Emoji:
      return "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  }
  return "";
}

// The colour emoji font only exists at this size; its glyphs are scaled when drawn.
constexpr int kEmojiSize = 109;
// Counted in endFrame() calls: a text last used in frame 10 goes when frame_ reaches 191.
constexpr std::uint64_t kTextKeepFrames = 180;

bool endsWithPng(const std::string& s) {
  // For a shorter text size() - 4 would wrap round and substr would throw.
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), ::tolower);
  return tail == ".png";
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, const AssetSource& content, Log& log)
    : renderer_(renderer), content_(content), log_(log) {
  // ttfStarted_ is set only if SDL_ttf was started here, so the destructor does not shut it down
  // under another user.
  if (!TTF_WasInit()) ttfStarted_ = TTF_Init() == 0;
}

// The renderer must still exist here, since its textures are destroyed first. Fonts have to be
// closed before TTF_Quit; a null one marks a failed load.
TextureCache::~TextureCache() {
  dropTextures();
  for (auto& [k, s] : imageSurfaces_) SDL_FreeSurface(s);
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
}

// The surface stays the caller's. The size is filled in even when the upload fails, so callers
// test `texture` to learn whether there is a picture.
Picture TextureCache::make(SDL_Surface* surface) {
  Picture p;
  if (!surface) return p;
  p.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (p.texture) {
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
  }
  p.width = surface->w;
  p.height = surface->h;
  return p;
}

TTF_Font* TextureCache::font(FontKind kind, int pixelSize) {
  // Emoji requests of any size share one font: asking for 24 and for 60 both give the key with
  // 109.
  auto key = std::make_pair(int(kind), kind == FontKind::Emoji ? kEmojiSize : pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  std::string why;
  SDL_RWops* in = kind == FontKind::Rounded ? content_.open(fontFile(kind), &why)
                                            : SDL_RWFromFile(fontFile(kind), "rb");
  // The 1 hands the stream to SDL_ttf, which closes it with the font, or at once when opening
  // fails.
  TTF_Font* f = in ? TTF_OpenFontRW(in, 1, key.second) : nullptr;
  if (!f)
    log_.error(std::string("font missing: ") + fontFile(kind) + ": " +
               (in ? TTF_GetError() : why.c_str()));
  // A failure is kept as null, so it is logged once for each font and size.
  fonts_[key] = f;
  return f;
}

const Picture* TextureCache::picture(const std::string& name) {
  auto it = pictures_.find(name);
  if (it == pictures_.end()) {
    SDL_Surface* s = nullptr;
    if (endsWithPng(name)) {
      std::string why;
      if (SDL_RWops* in = content_.open(name, &why)) s = IMG_Load_RW(in, 1);
    } else if (TTF_Font* f = font(FontKind::Emoji, kEmojiSize)) {
      s = TTF_RenderUTF8_Blended(f, name.c_str(), SDL_Color{255, 255, 255, 255});
    }
    if (!s) log_.error("picture cannot be made: " + name);
    Entry e;
    e.picture = make(s);
    if (s) SDL_FreeSurface(s);
    it = pictures_.emplace(name, e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.picture.texture ? &it->second.picture : nullptr;
}

FontKind TextureCache::fontFor(const std::string& utf8) {
  // Testing bytes instead of characters works because continuation bytes end at 0xBF. 0xE2 opens
  // U+2000 to U+2FFF, so an ellipsis (E2 80 A6) stays Rounded, while U+725B (E7 89 9B) makes the
  // whole text Cjk.
  for (unsigned char c : utf8)
    // Lead bytes from 0xCA on start code points above Latin Extended-B.
    if (c >= 0xCA && c != 0xE2) return FontKind::Cjk;
  return FontKind::Rounded;
}

std::pair<int, int> TextureCache::measure(const std::string& utf8, FontKind kind, int pixelSize) {
  Measures& known = measures_[{int(kind), pixelSize}];
  if (auto it = known.find(std::string_view(utf8)); it != known.end()) return it->second;
  int w = 0, h = 0;
  if (TTF_Font* f = font(kind, pixelSize)) TTF_SizeUTF8(f, utf8.c_str(), &w, &h);
  // Texts that change all the time (a counter) must not pile up.
  if (known.size() > 512) known.clear();
  known.emplace(utf8, std::make_pair(w, h));
  return {w, h};
}

const Picture* TextureCache::text(const std::string& utf8, FontKind kind, int pixelSize) {
  if (utf8.empty()) return nullptr;
  // The key has no colour: letters are rendered white, so one texture can be tinted to any colour
  // when drawn.
  auto key = std::make_tuple(utf8, int(kind), pixelSize);
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    Entry e;
    if (TTF_Font* f = font(kind, pixelSize)) {
      SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
      e.picture = make(s);
      if (s) SDL_FreeSurface(s);
    }
    it = texts_.emplace(key, e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.picture.texture ? &it->second.picture : nullptr;
}

const Picture* TextureCache::shape(bool ellipse, int width, int height, int radius,
                                   std::uint32_t top, std::uint32_t bottom) {
  width = std::clamp(width, 1, 4096);
  height = std::clamp(height, 1, 4096);
  // Clamped before the key is made, so requests that look alike share an entry: radius 500 on 100
  // x 40 becomes 20.
  radius = std::clamp(radius, 0, std::min(width, height) / 2);
  auto key = std::make_tuple(ellipse, width, height, radius, top, bottom);
  auto it = shapes_.find(key);
  if (it == shapes_.end()) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
      auto channel = [](std::uint32_t c, int i) { return float((c >> (24 - 8 * i)) & 0xFF); };
      float cx = width * 0.5f, cy = height * 0.5f;
      for (int y = 0; y < height; ++y) {
        // Runs from 0 in the top row to 1 in the bottom one; a single row takes the top colour and
        // avoids dividing by zero.
        float t = height > 1 ? float(y) / float(height - 1) : 0.0f;
        float rgba[4];
        for (int i = 0; i < 4; ++i)
          rgba[i] = channel(top, i) + (channel(bottom, i) - channel(top, i)) * t;
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        float py = y + 0.5f;
        for (int x = 0; x < width; ++x) {
          float px = x + 0.5f;
          // Signed distance to the edge in pixels (negative inside).
          float d;
          // The radius is 1 on the ellipse's edge; scaling by the shorter half axis turns it into
          // pixels, exactly for a circle and approximately otherwise.
          if (ellipse) {
            float nx = (px - cx) / cx, ny = (py - cy) / cy;
            float r = std::sqrt(nx * nx + ny * ny);
            d = (r - 1.0f) * std::min(cx, cy);
          } else {
            // Distance beyond the straight middle, 0 within it. With width 100 and radius 20 the
            // last column (px 99.5) has qx 19.5, so in the middle rows d is -0.5 and the pixel is
            // still fully covered.
            float qx = std::max(std::abs(px - cx) - (cx - radius), 0.0f);
            float qy = std::max(std::abs(py - cy) - (cy - radius), 0.0f);
            d = radius > 0 ? std::sqrt(qx * qx + qy * qy) - radius : -1.0f;
          }
          // The edge itself (d = 0) gives half cover, half a pixel inside gives 1 and half a pixel
          // outside gives 0.
          float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
          Uint8* p = row + x * 4;
          p[0] = Uint8(rgba[0]);
          p[1] = Uint8(rgba[1]);
          p[2] = Uint8(rgba[2]);
          // Only alpha carries the cover. The colour stays unmultiplied, as SDL_BLENDMODE_BLEND
          // expects, and linear scaling does not darken the rim.
          p[3] = Uint8(rgba[3] * cover);
        }
      }
    }
    Entry e;
    e.picture = make(s);
    if (s) SDL_FreeSurface(s);
    it = shapes_.emplace(key, e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.picture.texture ? &it->second.picture : nullptr;
}

// Replaces whatever the key held, so pointers given out for it before are no longer valid. A null
// surface just removes the image.
const Picture* TextureCache::setImage(const std::string& key, SDL_Surface* surface) {
  auto old = images_.find(key);
  if (old != images_.end()) {
    if (old->second.picture.texture) SDL_DestroyTexture(old->second.picture.texture);
    images_.erase(old);
  }
  if (auto s = imageSurfaces_.find(key); s != imageSurfaces_.end()) {
    SDL_FreeSurface(s->second);
    imageSurfaces_.erase(s);
  }
  if (!surface) return nullptr;
  // The caller keeps its surface; this copy stays in imageSurfaces_ so that clear() can make the
  // texture again.
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!copy) return nullptr;
  imageSurfaces_[key] = copy;
  Entry e;
  e.picture = make(copy);
  return &images_.emplace(key, e).first->second.picture;
}

// Does not stamp lastUsed, as images do not age.
const Picture* TextureCache::image(const std::string& key) const {
  auto it = images_.find(key);
  return it != images_.end() && it->second.picture.texture ? &it->second.picture : nullptr;
}

void TextureCache::endFrame() {
  ++frame_;
  for (auto it = shapes_.begin(); it != shapes_.end();) {
    if (frame_ - it->second.lastUsed > kTextKeepFrames) {
      if (it->second.picture.texture) SDL_DestroyTexture(it->second.picture.texture);
      it = shapes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastUsed > kTextKeepFrames) {
      if (it->second.picture.texture) SDL_DestroyTexture(it->second.picture.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

// Spares pictures used in the current frame or the one before: one last used in frame 10 survives
// at 11 and goes at 12. A failed picture that is dropped here is tried again on the next ask.
void TextureCache::releaseUnused() {
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (it->second.lastUsed + 1 < frame_) {
      if (it->second.picture.texture) SDL_DestroyTexture(it->second.picture.texture);
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Leaves imageSurfaces_ and the fonts alone; clear() relies on the former.
void TextureCache::dropTextures() {
  for (auto* m : {&pictures_, &images_})
    for (auto& [k, e] : *m)
      if (e.picture.texture) SDL_DestroyTexture(e.picture.texture);
  for (auto& [k, e] : texts_)
    if (e.picture.texture) SDL_DestroyTexture(e.picture.texture);
  for (auto& [k, e] : shapes_)
    if (e.picture.texture) SDL_DestroyTexture(e.picture.texture);
  shapes_.clear();
  pictures_.clear();
  texts_.clear();
  images_.clear();
}

// Pictures, texts and shapes come back when next asked for. Images have no source to be read from
// again, so they are uploaded here from their kept surfaces, and pointers from before the call are
// invalid.
void TextureCache::clear() {
  dropTextures();
  for (auto& [k, s] : imageSurfaces_) {
    Entry e;
    e.picture = make(s);
    images_[k] = e;
  }
}

}  // namespace pb
