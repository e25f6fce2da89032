#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "platform/assets/picture_sheets.h"
#include "platform/render/draw_command.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Point;
typedef struct _TTF_Font TTF_Font;

namespace pb {

class AssetSource;
class Log;

// A texture ready to draw and its size in pixels.
struct Picture {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
};

// The pictures and letters of the game as textures of one SDL renderer.
// Emoji pictures are cut once each from the baked art sheets (content/art/),
// PNG files loaded once each; text pieces are white (tinted when drawn) and
// freed when unused for a while, decoded sheets as soon as a frame has not
// needed them. Owns all its textures, surfaces and fonts.
class TextureCache {
 public:
  // Pictures and fonts are read from `content`, which outlives the cache.
  TextureCache(SDL_Renderer* renderer, const AssetSource& content, Log& log);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // An emoji (any text, baked into the art sheets) or a PNG file below
  // content/ (a name ending in ".png"); nullptr when it cannot be made
  // (logged once).
  const Picture* picture(const std::string& name);
  // A white rendering of one line of text at `pixelSize`.
  const Picture* text(const std::string& utf8, FontKind font, int pixelSize);
  // Width and height in pixels the text would take (measured once per text,
  // font and size).
  std::pair<int, int> measure(const std::string& utf8, FontKind font, int pixelSize);
  // A picture made by the game at run time (a downloaded banner), under a
  // key of its choosing; replaces an earlier one under that key. Takes a
  // copy of the surface.
  const Picture* setImage(const std::string& key, SDL_Surface* surface);
  const Picture* image(const std::string& key) const;

  // A filled shape of `width` x `height` pixels: an ellipse or a rectangle
  // with corners of `radius` pixels, coloured from `top` to `bottom`
  // (RGBA 0..255), with soft edges. Made once per distinct shape.
  const Picture* shape(bool ellipse, int width, int height, int radius, std::uint32_t top,
                       std::uint32_t bottom);

  // The font for a text, by the glyphs the fonts have: the rounded font when
  // it has every character, else the CJK/Cyrillic one when it has them all,
  // else the one that has more.
  FontKind fontFor(const std::string& utf8);
  // How many characters of the text the font has no glyph for (bytes that
  // are not UTF-8 count as such characters).
  int charactersMissing(const std::string& utf8, FontKind font);
  // How a picture is drawn by a renderer that scales and turns it again on
  // every draw (SDL's software one): its size in whole pixels, its mirroring
  // (SDL_RendererFlip) and its turn in quarter degrees, clockwise.
  struct Form {
    int width = 0, height = 0;
    int flip = 0;
    int quarterDegrees = 0;
    auto operator<=>(const Form&) const = default;
  };
  // `pic`, one of this cache's, drawn once in `form` into a picture of its
  // own, which is then drawn as it is, without scaling or turning. Its top
  // left lies at `offset` from the top left of the unturned rectangle.
  // Made the second time the same form is asked for (a picture whose form
  // changes every frame, as in a swell, is not worth a copy) and while the
  // copies stay within their memory budget, so the first ask and any
  // failure give nullptr; freed like texts when unused.
  const Picture* drawnCopy(const Picture& pic, const Form& form, SDL_Point* offset);
  // Ends a frame: text not used for a few seconds of frames is freed.
  void endFrame();
  // Drops every texture (after the drawing device was lost); they are made
  // again on demand. Run-time images are kept as surfaces and come back.
  void clear();
  // Frees pictures not drawn since the last call, and decoded sheets.
  void releaseUnused();
  // A sheet decoded elsewhere (see sheets_ahead.h), for pictures cut from it
  // from now on; the cache owns the surface.
  void addDecodedSheet(const std::string& sheet, SDL_Surface* surface);

 private:
  TTF_Font* font(FontKind kind, int pixelSize);
  Picture make(SDL_Surface* surface);
  SDL_Surface* cutFromSheet(const std::string& picture);
  void dropTextures();
  void dropSheets();
  // Destroys a texture of the cache with its drawn copies.
  void destroy(Picture& p);
  struct Copy;
  void dropCopy(Copy& c);

  SDL_Renderer* renderer_;
  const AssetSource& content_;
  Log& log_;
  struct Entry {
    Picture picture;
    std::uint64_t lastUsed = 0;
  };
  std::map<std::string, Entry> pictures_;
  std::map<std::tuple<std::string, int, int>, Entry> texts_;
  std::map<std::string, Entry> images_;
  std::map<std::tuple<bool, int, int, int, std::uint32_t, std::uint32_t>, Entry> shapes_;
  using CopyKey = std::pair<SDL_Texture*, Form>;
  struct Copy {
    Entry entry;
    int offsetX = 0, offsetY = 0;
  };
  std::map<CopyKey, Copy> copies_;
  std::map<CopyKey, std::uint64_t> askedOnce_;  // frame of the first ask
  long copyBytes_ = 0;
  std::map<std::string, SDL_Surface*> imageSurfaces_;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Measures = std::unordered_map<std::string, std::pair<int, int>, TextHash, std::equal_to<>>;
  std::map<std::pair<int, int>, Measures> measures_;  // by font and size
  PictureSheets sheets_;
  struct Sheet {
    SDL_Surface* surface = nullptr;
    std::uint64_t lastUsed = 0;
  };
  std::map<std::string, Sheet> sheetSurfaces_;
  std::map<std::string, FontKind> fontChoices_;
  std::uint64_t frame_ = 0;
  bool ttfStarted_ = false;
};

}  // namespace pb
