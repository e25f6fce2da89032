// Pictures from memory: PNG and JPEG decoding with the size checked first,
// PNG encoding.
#include "platform/assets/picture_codec.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "progressive_jpeg.h"
#include "temp_dir.h"

namespace pb {
namespace {

// Makes small pictures in memory, encodes them as PNG or JPEG, and checks what readPictureHeader
// and decodePicture make of the bytes. The helpers supply the input: known pixels, a real JPEG
// saved through SDL_image, a bare PNG header with a claimed size, and a JPEG with a chosen number
// of scans. The round trips compare format and size, and for PNG the pixels too. The refusal test
// looks for a phrase in the reason that decodePicture writes to its second argument.
Image gradient(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = std::uint8_t(x);
      p[1] = std::uint8_t(y * 3);
      p[2] = std::uint8_t(x ^ y);
      // Alpha runs from 255 down to 128, so it varies but no pixel is fully transparent. The other
      // channels wrap at 256: row 86 gives 258, stored as 2.
      p[3] = std::uint8_t(255 - (x + y) % 128);
    }
  return img;
}

// A PNG signature and IHDR chunk claiming `w` x `h`, followed by junk.
std::vector<std::uint8_t> pngClaiming(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  // PNG stores numbers with the high byte first: 2049 becomes 00 00 08 01.
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
  // The junk also fills the rest of the IHDR chunk and its checksum, so a refusal that names the
  // size must come before those are judged.
  for (int i = 0; i < 64; ++i) b.push_back(std::uint8_t(i * 37));
  return b;
}

std::vector<std::uint8_t> jpegOf(const Image& img) {
  test::TempDir dir("pb-codec");
  const std::string file = (dir / "picture.jpg").string();
  // The surface borrows the pixels of `img` without copying them, so `img` must outlive it; the
  // cast is needed because SDL takes a non-const pointer.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(img.rgba.data()), img.width,
                                         img.height, 32, img.width * 4, SDL_PIXELFORMAT_RGBA32);
  EXPECT_EQ(IMG_SaveJPG(s, file.c_str(), 90), 0) << IMG_GetError();
  SDL_FreeSurface(s);
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// A grey progressive JPEG of w x h pixels with `acScans` AC scans.
std::vector<std::uint8_t> progressiveJpeg(int w, int h, int acScans) {
  // The DC scan comes on top of these, so kMaxJpegScans - 1 gives a file at the limit and
  // kMaxJpegScans one just over it.
  return test::ProgressiveJpeg(w, h).withScans(acScans);
}

TEST(PictureCodec, PngRoundTripKeepsEveryPixel) {
  Image img = gradient(300, 100);
  for (PngSpeed speed : {PngSpeed::Small, PngSpeed::Fast}) {
    auto png = encodePng(img, speed);
    auto header = readPictureHeader(png);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->format, PictureFormat::Png);
    EXPECT_EQ(header->width, 300);
    EXPECT_EQ(header->height, 100);
    std::string why;
    auto back = decodePicture(png, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->width, 300);
    EXPECT_EQ(back->height, 100);
    EXPECT_EQ(back->rgba, img.rgba);
  }
  EXPECT_TRUE(encodePng(Image{}).empty());
}

TEST(PictureCodec, JpegDecodesToItsSize) {
  Image img = gradient(64, 48);
  // JPEG is lossy and has no alpha, so only the size can be compared, not the pixels.
  auto jpg = jpegOf(img);
  auto header = readPictureHeader(jpg);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->format, PictureFormat::Jpeg);
  std::string why;
  auto back = decodePicture(jpg, &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->width, 64);
  EXPECT_EQ(back->height, 48);
  EXPECT_EQ(back->rgba.size(), 64u * 48u * 4u);
  // A progressive one of as many scans as a JPEG may have.
  auto progressive = decodePicture(progressiveJpeg(2048, 16, kMaxJpegScans - 1), &why);
  ASSERT_TRUE(progressive) << why;
  EXPECT_EQ(progressive->width, 2048);
}

TEST(PictureCodec, RefusesWhatIsNotASmallPictureBeforeDecoding) {
  auto valid = encodePng(gradient(8, 8));
  // The signature and size at the front stay whole, so this one passes the header checks and fails
  // on its missing data.
  std::vector<std::uint8_t> cut(valid.begin(), valid.begin() + valid.size() / 2);
  std::vector<std::uint8_t> garbage(1000);
  // The first byte is 0, which starts neither a PNG nor a JPEG.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = std::uint8_t(i * 7919 >> 3);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* why;
  } cases[] = {
      {"nothing", {}, "not a PNG or JPEG"},
      {"garbage", garbage, "not a PNG or JPEG"},
      {"a huge PNG header", pngClaiming(100000, 100000), "100000 x 100000"},
      {"a wide PNG header", pngClaiming(2049, 1), "larger than 2048 x 2048"},
      {"a zero-size PNG", pngClaiming(0, 10), "larger than"},
      {"a PNG cut in half", cut, "damaged"},
      {"a JPEG start and nothing", {0xff, 0xd8, 0xff, 0xd9}, "not a PNG or JPEG"},
      // Each scan is a pass over the picture: thousands of tiny ones are
      // minutes of decoding.
      {"a JPEG of too many scans", progressiveJpeg(2048, 2048, kMaxJpegScans), "more than 100 scans"},
  };
  for (auto& c : cases) {
    std::string why;
    EXPECT_FALSE(decodePicture(c.bytes, &why)) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
  // 2048 on a side is still taken.
  EXPECT_TRUE(decodePicture(encodePng(gradient(2048, 2))));
}

}  // namespace
}  // namespace pb
