#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "platform/assets/picture_sheets.h"
#include "platform/render/texture_cache.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Point;
typedef struct _TTF_Font TTF_Font;

namespace pb {

class AssetSource;
class Log;

// The SDL texture behind an engine picture, and back.
inline SDL_Texture* sdlTexture(const Picture& p) { return reinterpret_cast<SDL_Texture*>(p.texture); }
inline Texture* textureOf(SDL_Texture* t) { return reinterpret_cast<Texture*>(t); }

// The pictures and letters of the game as textures of one SDL renderer,
// letters by SDL_ttf. Owns all its textures, surfaces and fonts.
class SdlTextureCache : public TextureCache {
 public:
  // Pictures and fonts are read from `content`, which outlives the cache.
  SdlTextureCache(SDL_Renderer* renderer, const AssetSource& content, Log& log);
  ~SdlTextureCache() override;
  SdlTextureCache(const SdlTextureCache&) = delete;
  SdlTextureCache& operator=(const SdlTextureCache&) = delete;

  const Picture* picture(const std::string& name) override;
  const Picture* text(const std::string& utf8, FontKind font, int pixelSize) override;
  std::pair<int, int> measure(const std::string& utf8, FontKind font, int pixelSize) override;
  const Picture* setImage(const std::string& key, const Image& image) override;
  const Picture* image(const std::string& key) const override;
  const Picture* shape(bool ellipse, int width, int height, int radius, std::uint32_t top,
                       std::uint32_t bottom) override;
  FontKind fontFor(const std::string& utf8) override;
  int charactersMissing(const std::string& utf8, FontKind font) override;
  void endFrame() override;
  void clear() override;
  void releaseUnused() override;
  void addDecodedSheet(const std::string& sheet, Image pixels) override;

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

 private:
  TTF_Font* font(FontKind kind, int pixelSize);
  Picture make(SDL_Surface* surface);
  Picture make(const Image& image);
  std::optional<Image> cutFromSheet(const std::string& picture);
  void dropTextures();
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
  using CopyKey = std::pair<Texture*, Form>;
  struct Copy {
    Entry entry;
    int offsetX = 0, offsetY = 0;
  };
  std::map<CopyKey, Copy> copies_;
  std::map<CopyKey, std::uint64_t> askedOnce_;  // frame of the first ask
  long copyBytes_ = 0;
  std::map<std::string, Image> imagePixels_;
  // A font file's bytes, which SDL_ttf reads from for as long as a font of
  // it is open.
  std::map<int, std::string> fontFiles_;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Measures = std::unordered_map<std::string, std::pair<int, int>, TextHash, std::equal_to<>>;
  std::map<std::pair<int, int>, Measures> measures_;  // by font and size
  PictureSheets sheets_;
  struct Sheet {
    std::optional<Image> pixels;
    std::uint64_t lastUsed = 0;
  };
  std::map<std::string, Sheet> sheetPixels_;
  std::map<std::string, FontKind> fontChoices_;
  std::uint64_t frame_ = 0;
  bool ttfStarted_ = false;
};

}  // namespace pb
