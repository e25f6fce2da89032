/*
 * Makes SDL textures for pictures, texts, shapes and handed-in images at their first request and
 * keeps them by key. Most lookups stamp their entry with the current frame number; endFrame
 * advances it and drops texts, shapes, drawn copies and decoded sheets left unused, while pictures
 * wait for releaseUnused and images for a replacement. What could not be made is kept as an entry
 * without a texture, so asking again gives null without another attempt. Drawn copies are keyed by
 * the texture they came from and must go before it does.
 */
#include "platform/render/sdl/sdl_texture_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/assets/asset_source.h"
#include "platform/assets/picture_codec.h"
#include "platform/render/shape_raster.h"
#include "platform/services/log.h"

namespace pb {

namespace {

// The label fonts ship in the content: the rounded Latin font, and a subset
// of a CJK font (with Cyrillic) to the characters the scenes' texts use, made
// by tools/make_label_font when the game is built.
const char* fontFile(FontKind kind) {
  return kind == FontKind::Rounded ? "fonts/ComicNeue-Bold.otf" : "fonts/LabelsCjk.otf";
}

// Size at which fonts are opened only to ask which characters they have.
constexpr int kCoverageSize = 16;
// Counted in frames, so about three seconds at 60 frames a second. Shapes, drawn copies and the
// notes of copies asked for once use it too.
constexpr std::uint64_t kTextKeepFrames = 180;
// Drawn copies are for figures, not for whole screens, and take a few
// megabytes at most.
constexpr int kMaxCopySide = 1024;
// At four bytes a pixel this holds six copies of 512 by 512.
constexpr long kCopyBudgetBytes = 6L << 20;
// A decoded sheet (half a MiB) is only needed to cut pictures out of it, and
// a scene's first frame cuts nearly all it shows; it goes once a frame has
// not needed it.
constexpr std::uint64_t kSheetKeepFrames = 1;

// Picture files of the content: the largest file a scene may use (the
// largest side is kMaxContentPictureSide).
constexpr std::size_t kMaxPictureFileBytes = std::size_t(64) << 20;
// A font file is read whole and kept while its fonts are open; an uncut CJK
// font is some twenty megabytes.
constexpr std::size_t kMaxFontFileBytes = std::size_t(64) << 20;

// Tells a picture file of its own from a name to be looked up in the art sheets. The length test
// keeps the subtraction below from wrapping round.
bool endsWithPng(const std::string& s) {
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), ::tolower);
  return tail == ".png";
}

}  // namespace

SdlTextureCache::SdlTextureCache(SDL_Renderer* renderer, const AssetSource& content, Log& log)
    : renderer_(renderer), content_(content), log_(log), sheets_(content) {
  // Remembers whether this cache started SDL_ttf, so that the destructor stops it only then.
  if (!TTF_WasInit()) ttfStarted_ = TTF_Init() == 0;
}

SdlTextureCache::~SdlTextureCache() {
  dropTextures();
  // Fonts are closed before SDL_ttf is stopped, and while the file bytes they read from still
  // exist as a member.
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
}

// The surface stays the caller's. A null surface or a failed upload gives a picture with a null
// texture, which is what callers test: the width and height are filled in even when the upload
// failed.
Picture SdlTextureCache::make(SDL_Surface* surface) {
  Picture p;
  if (!surface) return p;
  // In the pixel order the software renderer turns and blends without
  // converting the picture first (on every draw).
  SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? nullptr
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  // If the conversion failed, the surface is uploaded in its own format.
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, argb ? argb : surface);
  if (argb) SDL_FreeSurface(argb);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  p.texture = textureOf(t);
  p.width = surface->w;
  p.height = surface->h;
  return p;
}

Picture SdlTextureCache::make(const Image& image) {
  if (image.empty()) return {};
  // Wraps the pixels where they are; make() copies them into the texture.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
      image.width * 4, SDL_PIXELFORMAT_RGBA32);
  Picture p = make(s);
  if (s) SDL_FreeSurface(s);
  return p;
}

// Opens a font once for each kind and size, while all sizes of a kind share one copy of the file's
// bytes. A failure is stored as null, so it is logged once for that size and callers must expect
// null.
TTF_Font* SdlTextureCache::font(FontKind kind, int pixelSize) {
  auto key = std::make_pair(int(kind), pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  std::string why;
  auto file = fontFiles_.find(int(kind));
  if (file == fontFiles_.end())
    if (auto bytes = content_.read(fontFile(kind), &why, kMaxFontFileBytes))
      file = fontFiles_.emplace(int(kind), std::move(*bytes)).first;
  // The bytes are not copied: every open font reads from fontFiles_, so an entry there must not be
  // changed or removed while its fonts are open.
  SDL_RWops* in = file != fontFiles_.end()
                      ? SDL_RWFromConstMem(file->second.data(), int(file->second.size()))
                      : nullptr;
  // The 1 makes SDL_ttf close the stream itself, also when opening fails.
  TTF_Font* f = in ? TTF_OpenFontRW(in, 1, key.second) : nullptr;
  if (!f)
    log_.error("font missing: " + content_.where(fontFile(kind)) + ": " +
               (in ? std::string(TTF_GetError()) : why));
  fonts_[key] = f;
  return f;
}

// Loads a picture at its first request, from its own file or out of an art sheet. A failed one is
// remembered as well, so a missing picture is logged once and not on every frame, until
// releaseUnused forgets the entry.
const Picture* SdlTextureCache::picture(const std::string& name) {
  auto it = pictures_.find(name);
  if (it == pictures_.end()) {
    std::string why;
    std::optional<Image> image;
    if (endsWithPng(name)) {
      // The size is checked from the header before any pixel is decoded.
      if (auto bytes = content_.read(name, &why, kMaxPictureFileBytes))
        image = decodePicture(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), &why,
            kMaxContentPictureSide);
      if (!image) log_.error("picture cannot be made: " + content_.where(name) + ": " + why);
    } else {
      image = cutFromSheet(name);
    }
    Entry e;
    if (image) e.picture = make(*image);
    it = pictures_.emplace(name, e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.picture.texture ? &it->second.picture : nullptr;
}

std::optional<Image> SdlTextureCache::cutFromSheet(const std::string& picture) {
  const PictureSheets::Place* place = sheets_.find(picture);
  if (!place) {
    log_.error(sheets_.missingMessage(picture));
    return std::nullopt;
  }
  // The decoded sheet is shared by all pictures cut from it in these frames. One that cannot be
  // read is stored without pixels, so its other pictures do not read it again.
  auto it = sheetPixels_.find(place->sheet);
  if (it == sheetPixels_.end()) {
    std::string why;
    auto bytes = content_.read(place->sheet, &why);
    std::optional<Image> loaded;
    if (bytes) loaded = PictureSheets::decode(*bytes, &why);
    if (!loaded)
      log_.error("art sheet cannot be read: " + content_.where(place->sheet) + ": " + why);
    it = sheetPixels_.emplace(place->sheet, Sheet{std::move(loaded), frame_}).first;
  }
  it->second.lastUsed = frame_;
  if (!it->second.pixels) return std::nullopt;
  std::optional<Image> cut = PictureSheets::cut(*it->second.pixels, *place);
  if (!cut)
    log_.error("picture \"" + picture + "\" lies outside its art sheet " +
               content_.where(place->sheet));
  return cut;
}

// Counts the characters of a text the font lacks, decoding the UTF-8 by hand. Without a font every
// character counts as missing, which lets fontFor choose the other one.
int SdlTextureCache::charactersMissing(const std::string& utf8, FontKind kind) {
  TTF_Font* f = font(kind, kCoverageSize);
  int missing = 0;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = utf8[i];
    // The high bits of the first byte give the length of the sequence; 0 stands for a byte that
    // cannot start one.
    int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    Uint32 cp = 0;
    // A bad first byte or a sequence cut off by the end counts as one missing character, and
    // reading goes on at the next byte.
    if (n == 0 || i + n > utf8.size()) {
      n = 1;
    } else {
      // The mask keeps the payload bits of the first byte, and each further byte adds six. For C3
      // A9 the first gives 3 and the second 29 hex, together E9, the letter é.
      cp = n == 1 ? c : c & (0x7F >> n);
      for (int k = 1; k < n; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    }
    i += n;
    if (!cp || !f || !TTF_GlyphIsProvided32(f, cp)) ++missing;
  }
  return missing;
}

FontKind SdlTextureCache::fontFor(const std::string& utf8) {
  auto known = fontChoices_.find(utf8);
  if (known != fontChoices_.end()) return known->second;
  int rounded = charactersMissing(utf8, FontKind::Rounded);
  // The rounded font is preferred and also wins a tie: with three characters missing in both it
  // stays. The CJK font is taken only if it lacks strictly fewer, and is not asked when nothing is
  // missing.
  FontKind choice = rounded > 0 && charactersMissing(utf8, FontKind::Cjk) < rounded
                        ? FontKind::Cjk
                        : FontKind::Rounded;
  // Texts of a running game are few; the memo only guards against a flood.
  if (fontChoices_.size() > 4096) fontChoices_.clear();
  fontChoices_.emplace(utf8, choice);
  return choice;
}

std::pair<int, int> SdlTextureCache::measure(const std::string& utf8, FontKind kind, int pixelSize) {
  Measures& known = measures_[{int(kind), pixelSize}];
  if (auto it = known.find(std::string_view(utf8)); it != known.end()) return it->second;
  int w = 0, h = 0;
  // Without a font the size stays 0 by 0, and that is remembered too.
  if (TTF_Font* f = font(kind, pixelSize)) TTF_SizeUTF8(f, utf8.c_str(), &w, &h);
  // Texts that change all the time (a counter) must not pile up.
  if (known.size() > 512) known.clear();
  known.emplace(utf8, std::make_pair(w, h));
  return {w, h};
}

const Picture* SdlTextureCache::text(const std::string& utf8, FontKind kind, int pixelSize) {
  if (utf8.empty()) return nullptr;
  auto key = std::make_tuple(utf8, int(kind), pixelSize);
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    Entry e;
    if (TTF_Font* f = font(kind, pixelSize)) {
      // Drawn in white, so that the command's colour can be multiplied in at drawing time. One
      // texture then serves a text in any colour, its shadow included.
      SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
      e.picture = make(s);
      if (s) SDL_FreeSurface(s);
    }
    it = texts_.emplace(key, e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.picture.texture ? &it->second.picture : nullptr;
}

const Picture* SdlTextureCache::shape(bool ellipse, int width, int height, int radius,
                                   std::uint32_t top, std::uint32_t bottom) {
  width = std::clamp(width, 1, 4096);
  height = std::clamp(height, 1, 4096);
  // A corner cannot be rounder than half the shorter side: 30 on a shape of 40 by 20 becomes 10.
  // Limiting before the key is built lets requests that end up equal share a texture.
  radius = std::clamp(radius, 0, std::min(width, height) / 2);
  // The colours are painted into the pixels, unlike those of texts, so they belong to the key.
  auto key = std::make_tuple(ellipse, width, height, radius, top, bottom);
  auto it = shapes_.find(key);
  if (it == shapes_.end()) {
    Entry e;
    e.picture = make(rasteriseShape(ellipse, width, height, radius, top, bottom));
    it = shapes_.emplace(key, e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.picture.texture ? &it->second.picture : nullptr;
}

// Puts an image in place of the one under the same key. An empty image, or one whose data does not
// fit its size, just removes the old one and gives null.
const Picture* SdlTextureCache::setImage(const std::string& key, const Image& image) {
  auto old = images_.find(key);
  if (old != images_.end()) {
    destroy(old->second.picture);
    images_.erase(old);
  }
  imagePixels_.erase(key);
  // make() reads width * 4 bytes for each row, so the data must be exactly that long.
  if (image.empty() || image.rgba.size() != std::size_t(image.width) * image.height * 4)
    return nullptr;
  // The pixels are kept beside the texture because nothing else here could supply them when
  // clear() has to make it again.
  const Image& kept = imagePixels_.emplace(key, image).first->second;
  Entry e;
  e.picture = make(kept);
  return &images_.emplace(key, e).first->second.picture;
}

// Stamps no time of use, since images do not age: they stay until setImage replaces them.
const Picture* SdlTextureCache::image(const std::string& key) const {
  auto it = images_.find(key);
  return it != images_.end() && it->second.picture.texture ? &it->second.picture : nullptr;
}

// Ends a frame and drops what has rested too long. A text last used in frame 10 is still there at
// 190 and goes at 191. Pictures are not aged here.
void SdlTextureCache::endFrame() {
  ++frame_;
  for (auto it = copies_.begin(); it != copies_.end();) {
    if (frame_ - it->second.entry.lastUsed > kTextKeepFrames) {
      dropCopy(it->second);
      it = copies_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(askedOnce_, [&](const auto& a) { return frame_ - a.second > kTextKeepFrames; });
  for (auto it = sheetPixels_.begin(); it != sheetPixels_.end();) {
    // A sheet last used in frame 5 survives the step to 6 and goes at 7.
    if (frame_ - it->second.lastUsed > kSheetKeepFrames) {
      it = sheetPixels_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = shapes_.begin(); it != shapes_.end();) {
    if (frame_ - it->second.lastUsed > kTextKeepFrames) {
      destroy(it->second.picture);
      it = shapes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastUsed > kTextKeepFrames) {
      destroy(it->second.picture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

// Takes a texture away with every drawn copy and note that is keyed by its address. SDL may give
// the same address to a later texture, which would otherwise be shown with the old picture's
// copies.
void SdlTextureCache::destroy(Picture& p) {
  if (!p.texture) return;
  // The smallest possible form, so the search lands on the first copy of this texture.
  auto first = copies_.lower_bound({p.texture, Form{INT_MIN, INT_MIN, INT_MIN, INT_MIN}});
  auto last = first;
  while (last != copies_.end() && last->first.first == p.texture) {
    dropCopy(last->second);
    ++last;
  }
  copies_.erase(first, last);
  std::erase_if(askedOnce_, [&](const auto& a) { return a.first.first == p.texture; });
  SDL_DestroyTexture(sdlTexture(p));
  p.texture = nullptr;
}

// Gives back the texture and its share of the budget; the caller still has to erase the entry.
void SdlTextureCache::dropCopy(Copy& c) {
  copyBytes_ -= long(c.entry.picture.width) * c.entry.picture.height * 4;
  SDL_DestroyTexture(sdlTexture(c.entry.picture));
}

// Gives a copy of the picture already scaled, flipped and turned, with the offset from the
// unturned rectangle's corner to the copy's. Null means that the caller draws the original: the
// form is too large, was not asked for in an earlier frame, does not fit the budget or could not
// be made.
const Picture* SdlTextureCache::drawnCopy(const Picture& pic, const Form& form, SDL_Point* offset) {
  if (!pic.texture || form.width < 1 || form.height < 1 || form.width > kMaxCopySide ||
      form.height > kMaxCopySide)
    return nullptr;
  CopyKey key{pic.texture, form};
  if (auto it = copies_.find(key); it != copies_.end()) {
    it->second.entry.lastUsed = frame_;
    *offset = {it->second.offsetX, it->second.offsetY};
    return &it->second.entry.picture;
  }
  auto asked = askedOnce_.find(key);
  if (asked == askedOnce_.end()) {
    askedOnce_.emplace(key, frame_);
    return nullptr;
  }
  // Several requests within one frame count as one, so a form seen in a single frame, as in a
  // running animation, costs no copy.
  if (asked->second == frame_) return nullptr;
  // A turned picture needs room for its corners; it is drawn about its
  // centre as it would be on the screen, at a whole-pixel place.
  double angle = form.quarterDegrees / 4.0;
  int w = form.width, h = form.height;
  if (form.quarterDegrees != 0) {
    double rad = angle * 3.14159265358979 / 180.0;
    double c = std::abs(std::cos(rad)), sn = std::abs(std::sin(rad));
    // The bounding box of the turned rectangle with a small margin: 100 by 50 at 45 degrees needs
    // 106.07 each way, so 107 + 4 = 111.
    w = int(std::ceil(form.width * c + form.height * sn)) + 4;
    h = int(std::ceil(form.width * sn + form.height * c)) + 4;
  }
  long bytes = long(w) * h * 4;
  // The note of the first request stays, so the copy can still be made once older ones have gone.
  if (copyBytes_ + bytes > kCopyBudgetBytes) return nullptr;
  askedOnce_.erase(asked);
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) return nullptr;
  // Centres the unturned rectangle in the copy. In the example above that is (5, 30), so the
  // offset handed out is (-5, -30).
  SDL_Point at{(w - form.width) / 2, (h - form.height) / 2};
  // A copy can be asked for while a frame is being drawn into another target, so the target and
  // the picture's settings are saved and put back.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  SDL_Texture* from = sdlTexture(pic);
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureBlendMode(from, &mode);
  SDL_GetTextureColorMod(from, &r, &g, &b);
  SDL_GetTextureAlphaMod(from, &a);
  // With blending off and neutral colours the copy takes over the picture's own pixels, alpha
  // included. The tint is applied when the copy is drawn, so one copy serves all tints.
  SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(from, 255, 255, 255);
  SDL_SetTextureAlphaMod(from, 255);
  SDL_Rect dst{at.x, at.y, form.width, form.height};
  bool ok = SDL_SetRenderTarget(renderer_, t) == 0 &&
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0) == 0 &&
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE) == 0 &&
            SDL_RenderClear(renderer_) == 0 &&
            SDL_RenderCopyEx(renderer_, from, nullptr, &dst, angle, nullptr,
                             SDL_RendererFlip(form.flip)) == 0;
  // Put back before the result is looked at, so a failure also leaves the target and the picture's
  // settings as they were.
  SDL_SetRenderTarget(renderer_, target);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureBlendMode(from, mode);
  SDL_SetTextureColorMod(from, r, g, b);
  SDL_SetTextureAlphaMod(from, a);
  if (!ok) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  Copy copy;
  copy.entry.picture = {textureOf(t), w, h};
  copy.entry.lastUsed = frame_;
  copy.offsetX = -at.x;
  copy.offsetY = -at.y;
  copyBytes_ += bytes;
  *offset = {copy.offsetX, copy.offsetY};
  return &copies_.emplace(key, copy).first->second.entry.picture;
}

// Takes in a sheet decoded elsewhere, so that cutFromSheet need not read it. An entry already
// there is kept, and the sheet ages like any other if no picture is cut from it.
void SdlTextureCache::addDecodedSheet(const std::string& sheet, Image pixels) {
  if (pixels.empty()) return;
  sheetPixels_.emplace(sheet, Sheet{std::move(pixels), frame_});
}

void SdlTextureCache::releaseUnused() {
  sheetPixels_.clear();
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    // Called between frames, the pictures of the frame just ended carry frame_ - 1 and stay: at
    // frame 10 those last used in 8 or earlier go.
    if (it->second.lastUsed + 1 < frame_) {
      destroy(it->second.picture);
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Destroys every texture but keeps fonts, measured sizes and the pixels of images. The copies go
// first, through dropCopy, which brings the byte count back to zero; the rest can then be
// destroyed directly.
void SdlTextureCache::dropTextures() {
  for (auto& [k, c] : copies_) dropCopy(c);
  copies_.clear();
  askedOnce_.clear();
  for (auto* m : {&pictures_, &images_})
    for (auto& [k, e] : *m)
      if (e.picture.texture) SDL_DestroyTexture(sdlTexture(e.picture));
  for (auto& [k, e] : texts_)
    if (e.picture.texture) SDL_DestroyTexture(sdlTexture(e.picture));
  for (auto& [k, e] : shapes_)
    if (e.picture.texture) SDL_DestroyTexture(sdlTexture(e.picture));
  shapes_.clear();
  pictures_.clear();
  texts_.clear();
  images_.clear();
}

// Starts again after the device was lost. Pictures, texts and shapes come back when next asked
// for; images are only looked up, not made, on request, so they are made here from their kept
// pixels.
void SdlTextureCache::clear() {
  dropTextures();
  for (auto& [k, pixels] : imagePixels_) {
    Entry e;
    e.picture = make(pixels);
    images_[k] = e;
  }
}

}  // namespace pb
