#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/assets/picture_codec.h"
#include "platform/render/draw_command.h"

namespace pb {

// A texture of the drawing back-end (render/sdl/). The engine never looks
// inside one; it only hands it back to the back-end that made it.
struct Texture;

// A texture ready to draw and its size in pixels.
struct Picture {
  Texture* texture = nullptr;
  int width = 0;
  int height = 0;
};

// The pictures and letters of the game as textures of one drawing back-end.
// Emoji pictures are cut once each from the baked art sheets (content/art/),
// PNG files loaded once each; text pieces are white (tinted when drawn) and
// freed when unused for a while, decoded sheets as soon as a frame has not
// needed them. The cache owns all its textures and fonts.
class TextureCache {
 public:
  virtual ~TextureCache() = default;

  // An emoji (any text, baked into the art sheets) or a PNG file below
  // content/ (a name ending in ".png"); nullptr when it cannot be made
  // (logged once).
  virtual const Picture* picture(const std::string& name) = 0;
  // A white rendering of one line of text at `pixelSize`.
  virtual const Picture* text(const std::string& utf8, FontKind font, int pixelSize) = 0;
  // Width and height in pixels the text would take (measured once per text,
  // font and size).
  virtual std::pair<int, int> measure(const std::string& utf8, FontKind font, int pixelSize) = 0;
  // A picture made by the game at run time (a downloaded banner), under a
  // key of its choosing; replaces an earlier one under that key. Takes a
  // copy of the pixels; an empty image only removes the old one.
  virtual const Picture* setImage(const std::string& key, const Image& image) = 0;
  virtual const Picture* image(const std::string& key) const = 0;

  // A filled shape of `width` x `height` pixels: an ellipse or a rectangle
  // with corners of `radius` pixels, coloured from `top` to `bottom`
  // (RGBA 0..255), with soft edges. Made once per distinct shape.
  virtual const Picture* shape(bool ellipse, int width, int height, int radius,
                               std::uint32_t top, std::uint32_t bottom) = 0;

  // The font for a text, by the glyphs the fonts have: the rounded font when
  // it has every character, else the CJK/Cyrillic one when it has them all,
  // else the one that has more.
  virtual FontKind fontFor(const std::string& utf8) = 0;
  // How many characters of the text the font has no glyph for (bytes that
  // are not UTF-8 count as such characters).
  virtual int charactersMissing(const std::string& utf8, FontKind font) = 0;

  // Ends a frame: text not used for a few seconds of frames is freed.
  virtual void endFrame() = 0;
  // Drops every texture (after the drawing device was lost); they are made
  // again on demand. Run-time images are kept as pixels and come back.
  virtual void clear() = 0;
  // Frees pictures not drawn since the last call, and decoded sheets.
  virtual void releaseUnused() = 0;
  // A sheet decoded elsewhere (see sheets_ahead.h), for pictures cut from it
  // from now on.
  virtual void addDecodedSheet(const std::string& sheet, Image pixels) = 0;
};

}  // namespace pb
