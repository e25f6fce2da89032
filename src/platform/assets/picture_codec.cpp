#include "platform/assets/picture_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/assets/picture_decoder.h"

namespace pb {
namespace {

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}
int bigEndian16(const std::uint8_t* p) { return (int(p[0]) << 8) | int(p[1]); }

std::optional<PictureHeader> pngHeader(std::span<const std::uint8_t> b) {
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The signature, then the IHDR chunk: length 13, type, width, height.
  if (b.size() < 24 || std::memcmp(b.data(), signature, 8) != 0) return std::nullopt;
  if (bigEndian32(b.data() + 8) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
    return std::nullopt;
  std::uint32_t w = bigEndian32(b.data() + 16), h = bigEndian32(b.data() + 20);
  PictureHeader header;
  header.format = PictureFormat::Png;
  header.width = w > 0x7fffffffu ? 0x7fffffff : int(w);
  header.height = h > 0x7fffffffu ? 0x7fffffff : int(h);
  return header;
}

// Walks the JPEG markers up to the first start-of-frame, which holds the size.
std::optional<PictureHeader> jpegHeader(std::span<const std::uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8) return std::nullopt;
  size_t i = 2;
  while (i + 1 < b.size()) {
    if (b[i] != 0xff) return std::nullopt;
    std::uint8_t marker = b[i + 1];
    if (marker == 0xff) {  // fill byte
      ++i;
      continue;
    }
    i += 2;
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
    if (marker == 0xd9 || marker == 0xda) return std::nullopt;  // image data before any frame
    if (i + 2 > b.size()) return std::nullopt;
    int length = bigEndian16(b.data() + i);
    if (length < 2) return std::nullopt;
    bool frame =
        marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      if (length < 7 || i + 7 > b.size()) return std::nullopt;
      PictureHeader header;
      header.format = PictureFormat::Jpeg;
      header.height = bigEndian16(b.data() + i + 3);
      header.width = bigEndian16(b.data() + i + 5);
      return header;
    }
    i += size_t(length);
  }
  return std::nullopt;
}

// The number of scans (start-of-scan markers) of a JPEG image, counting up
// to `limit + 1`. Inside a scan's data a 0xff byte is followed by 0x00
// (stuffing) or a restart marker; any other marker ends the scan.
int jpegScans(std::span<const std::uint8_t> b, int limit) {
  int scans = 0;
  size_t i = 2;
  while (i + 3 < b.size() && scans <= limit) {
    if (b[i] != 0xff) return scans;
    std::uint8_t marker = b[i + 1];
    if (marker == 0xff) {
      ++i;
      continue;
    }
    i += 2;
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;
    if (marker == 0xd9) return scans;
    i += size_t(bigEndian16(b.data() + i));
    if (marker != 0xda) continue;
    ++scans;
    while (i + 1 < b.size() &&
           !(b[i] == 0xff && b[i + 1] != 0x00 && !(b[i + 1] >= 0xd0 && b[i + 1] <= 0xd7)))
      ++i;
  }
  return scans;
}

bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

// libpng reports errors by longjmp; nothing with a destructor lives between
// the setjmp and the calls that may jump.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void noFlush(png_structp) {}

bool encodeRows(std::vector<std::uint8_t>& out, const RgbaRows& rows, png_bytep* rowPointers,
                PngSpeed speed) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width),
                 static_cast<png_uint_32>(rows.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (speed == PngSpeed::Fast) {
      png_set_compression_level(png, 1);
      png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    png_write_info(png, info);
    png_write_image(png, rowPointers);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return ok;
}

}  // namespace

std::optional<PictureHeader> readPictureHeader(std::span<const std::uint8_t> bytes) {
  if (auto h = pngHeader(bytes)) return h;
  return jpegHeader(bytes);
}

std::optional<Image> decodePicture(std::span<const std::uint8_t> bytes, std::string* why,
                                   int maxSide) {
  auto header = readPictureHeader(bytes);
  if (!header) {
    fail(why, "not a PNG or JPEG image");
    return std::nullopt;
  }
  if (header->width < 1 || header->height < 1 || header->width > maxSide ||
      header->height > maxSide) {
    fail(why, "picture of " + std::to_string(header->width) + " x " +
                  std::to_string(header->height) + " pixels is larger than " +
                  std::to_string(maxSide) + " x " + std::to_string(maxSide));
    return std::nullopt;
  }
  // Each scan of a progressive JPEG is a pass over the whole picture; a
  // file of thousands of tiny scans would keep the decoder busy for minutes.
  if (header->format == PictureFormat::Jpeg && jpegScans(bytes, kMaxJpegScans) > kMaxJpegScans) {
    fail(why, "JPEG image of more than " + std::to_string(kMaxJpegScans) + " scans");
    return std::nullopt;
  }
  return decodePixels(bytes, *header, why);
}

std::vector<std::uint8_t> encodePng(const RgbaRows& rows, PngSpeed speed) {
  std::vector<std::uint8_t> out;
  if (rows.width <= 0 || rows.height <= 0 || !rows.pixels) return out;
  std::vector<png_bytep> pointers(static_cast<size_t>(rows.height));
  for (int y = 0; y < rows.height; ++y)
    pointers[size_t(y)] = const_cast<png_bytep>(rows.pixels + std::ptrdiff_t(y) * rows.pitch);
  if (!encodeRows(out, rows, pointers.data(), speed)) out.clear();
  return out;
}

std::vector<std::uint8_t> encodePng(const Image& image, PngSpeed speed) {
  if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
    return {};
  return encodePng(RgbaRows{image.width, image.height, image.rgba.data(), image.width * 4}, speed);
}

}  // namespace pb
