#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pb {

// A picture in memory: 8-bit red, green, blue and alpha per pixel, rows from
// the top, no padding between rows.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  bool empty() const { return width <= 0 || height <= 0; }
};

// Rows of RGBA pixels that live elsewhere (a surface), for encoding in place.
struct RgbaRows {
  int width = 0;
  int height = 0;
  const std::uint8_t* pixels = nullptr;
  std::ptrdiff_t pitch = 0;  // bytes from one row to the next
};

enum class PictureFormat { Png, Jpeg };

// What a picture file says about itself before any pixel is decoded.
struct PictureHeader {
  PictureFormat format = PictureFormat::Png;
  int width = 0;   // pixels
  int height = 0;  // pixels
};

// The largest width and height a picture from outside may have, in pixels:
// enough for any banner, small enough that a hostile file cannot make the
// game allocate gigabytes.
constexpr int kMaxPictureSide = 2048;
// The same for the pictures of the game's own content (art sheets and
// picture files): a damaged or replaced file cannot ask for more.
constexpr int kMaxContentPictureSide = 4096;

// The most scans a JPEG image may have (a progressive one has about ten).
constexpr int kMaxJpegScans = 100;

// The format and size from the first bytes of a PNG or JPEG image; nothing
// when the bytes are neither or the header is cut short.
std::optional<PictureHeader> readPictureHeader(std::span<const std::uint8_t> bytes);

// Decodes a PNG or JPEG image from memory. Its size is read from the header
// and checked (each side 1 .. maxSide), and a JPEG's scans are counted
// (at most kMaxJpegScans), before any pixel is decoded. Nothing
// comes back for other bytes, a size out of range or a damaged image; `why`
// then says what was wrong.
std::optional<Image> decodePicture(std::span<const std::uint8_t> bytes, std::string* why = nullptr,
                                   int maxSide = kMaxPictureSide);

// PNG bytes of a picture (8-bit RGBA). Small favours size, Fast favours time
// (screenshots). Empty for an empty picture.
enum class PngSpeed { Small, Fast };
std::vector<std::uint8_t> encodePng(const RgbaRows& rows, PngSpeed speed = PngSpeed::Small);
std::vector<std::uint8_t> encodePng(const Image& image, PngSpeed speed = PngSpeed::Small);

}  // namespace pb
