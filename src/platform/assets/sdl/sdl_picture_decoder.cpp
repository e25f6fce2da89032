/*
 * Decodes pictures with SDL_image: the bytes become a surface, the surface is converted to RGBA,
 * and its rows are copied into an Image the caller owns. Each SDL object is freed on the way,
 * whether decoding succeeds or fails.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/assets/picture_decoder.h"

namespace pb {

std::optional<Image> decodePixels(std::span<const std::uint8_t> bytes, const PictureHeader& header,
                                  std::string* why) {
  auto fail = [why](std::string text) -> std::optional<Image> {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return fail(SDL_GetError());
  // The argument 1 hands `rw` over: SDL_image closes it even on failure, so closing it here would
  // free it twice.
  SDL_Surface* decoded =
      IMG_LoadTyped_RW(rw, 1, header.format == PictureFormat::Png ? "PNG" : "JPG");
  if (!decoded) return fail(std::string("damaged image: ") + IMG_GetError());
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(decoded);
  if (!rgba) return fail(SDL_GetError());
  std::optional<Image> image;
  if (rgba->w != header.width || rgba->h != header.height) {
    // Only `why` is set; the result is dropped so that control still reaches the free below and
    // returns the empty `image`.
    fail("image size differs from its header");
  } else {
    image.emplace();
    image->width = rgba->w;
    image->height = rgba->h;
    const size_t row = size_t(rgba->w) * 4;
    image->rgba.resize(row * size_t(rgba->h));
    // Copied row by row because a surface's pitch may exceed width * 4, while an Image has no
    // padding.
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(image->rgba.data() + row * size_t(y),
                  static_cast<const std::uint8_t*>(rgba->pixels) + std::ptrdiff_t(y) * rgba->pitch,
                  row);
  }
  SDL_FreeSurface(rgba);
  return image;
}

void prepareDecoders(std::initializer_list<PictureFormat> formats) {
  int flags = 0;
  for (PictureFormat f : formats) flags |= f == PictureFormat::Png ? IMG_INIT_PNG : IMG_INIT_JPG;
  IMG_Init(flags);
}

void endDecodingThread() { SDL_TLSCleanup(); }

}  // namespace pb
