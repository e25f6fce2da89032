// Draws the game's icon for desktop menus from the baked art: the title's
// chick on a rounded tile of sky, one PNG per size, as a desktop's icon
// theme wants them:
//
//   make_icon --content DIR --out DIR [--size N]...
//
// writes OUT/<N>x<N>/apps/org.picturebook.game.png for each size (by default
// 16, 24, 32, 48, 64, 128 and 256). The build runs it after baking the art.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/asset_source.h"
#include "platform/assets/picture_sheets.h"
#include "platform/render/png_file.h"
#include "platform/render/shape_raster.h"

namespace {

namespace fs = std::filesystem;

// Renders one picture as a set of square PNG icons, each drawn afresh at its own size. The picture
// is loaded once, then for each requested size it is boxed into a square, box-filtered down or up,
// and laid over a rounded gradient tile. Pixels stay premultiplied floats from the conversion of
// the source images until the last step, which turns them back into straight 8-bit RGBA for the
// PNG writer. A size that fails does not stop the others, but it makes the exit code 1.
constexpr const char* kPicture = "🐤";
constexpr const char* kIconName = "org.picturebook.game";
constexpr std::uint32_t kSkyTop = 0x8CC7FFFF;     // the gate's light keys
constexpr std::uint32_t kSkyBottom = 0x5499F2FF;  // and their lower edge

// RGBA of a picture, premultiplied, as floats.
std::vector<float> premultiplied(const pb::Image& s) {
  std::vector<float> out(size_t(s.width) * size_t(s.height) * 4);
  for (int y = 0; y < s.height; ++y) {
    const std::uint8_t* row = s.rgba.data() + size_t(y) * size_t(s.width) * 4;
    for (int x = 0; x < s.width; ++x) {
      float a = row[x * 4 + 3] / 255.0f;
      float* o = &out[(size_t(y) * size_t(s.width) + size_t(x)) * 4];
      // Colour is weighted by alpha here so that averaging and blending later cannot pull in the
      // colour of fully transparent pixels, which would show as a fringe round the edges.
      for (int c = 0; c < 3; ++c) o[c] = row[x * 4 + c] / 255.0f * a;
      o[3] = a;
    }
  }
  return out;
}

// The picture scaled to `size` x `size` pixels: each pixel the average of
// the source area it covers (a box filter), so small icons keep their shape.
std::vector<float> scaled(const std::vector<float>& src, int w, int h, int size) {
  std::vector<float> out(size_t(size) * size_t(size) * 4, 0.0f);
  // Source pixels per output pixel, often fractional. Going from 100 to 40 gives 2.5, so output
  // pixel 1 spans 2.5 to 5.0 and takes half of source pixel 2 and the whole of 3 and 4.
  double fx = double(w) / size, fy = double(h) / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double x0 = x * fx, x1 = (x + 1) * fx, y0 = y * fy, y1 = (y + 1) * fy;
      double sum[4] = {0, 0, 0, 0}, area = 0;
      // Rounding can push the far edge slightly past the source, so the upper bounds are clamped
      // to its height and width.
      for (int sy = int(y0); sy < std::min(h, int(std::ceil(y1))); ++sy)
        for (int sx = int(x0); sx < std::min(w, int(std::ceil(x1))); ++sx) {
          double cover = (std::min(x1, sx + 1.0) - std::max(x0, double(sx))) *
                         (std::min(y1, sy + 1.0) - std::max(y0, double(sy)));
          if (cover <= 0) continue;
          const float* p = &src[(size_t(sy) * size_t(w) + size_t(sx)) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += p[c] * cover;
          area += cover;
        }
      float* o = &out[(size_t(y) * size_t(size) + size_t(x)) * 4];
      // Dividing by the area actually summed, not by fx * fy, keeps the weights adding up to one
      // at the clamped edges.
      for (int c = 0; c < 4; ++c) o[c] = area > 0 ? float(sum[c] / area) : 0.0f;
    }
  return out;
}

// Returns false if the tile comes back empty or the PNG can't be written.
bool drawIcon(const pb::Image& picture, int size, const fs::path& file) {
  // At size 48 the margin is 3 and the tile 42; at size 8, the smallest main accepts, they are 1
  // and 6.
  int margin = std::max(1, size / 16);
  int tile = size - 2 * margin;
  pb::Image back = pb::rasteriseShape(false, tile, tile, tile * 22 / 100, kSkyTop, kSkyBottom);
  if (back.empty()) return false;
  std::vector<float> canvas(size_t(size) * size_t(size) * 4, 0.0f);
  std::vector<float> tilePixels = premultiplied(back);
  for (int y = 0; y < tile; ++y)
    for (int x = 0; x < tile; ++x)
      std::copy_n(&tilePixels[(size_t(y) * size_t(tile) + size_t(x)) * 4], 4,
                  &canvas[(size_t(y + margin) * size_t(size) + size_t(x + margin)) * 4]);
  // The chick fills three quarters of the tile, centred.
  int side = std::max(1, tile * 3 / 4);
  // Padding the shorter side with transparent pixels lets the square scaling below keep the
  // picture's proportions.
  int w = picture.width, h = picture.height, square = std::max(w, h);
  std::vector<float> src = premultiplied(picture), boxed(size_t(square) * size_t(square) * 4, 0.0f);
  for (int y = 0; y < h; ++y)
    std::copy_n(
        &src[size_t(y) * size_t(w) * 4], size_t(w) * 4,
        &boxed[(size_t(y + (square - h) / 2) * size_t(square) + size_t((square - w) / 2)) * 4]);
  std::vector<float> chick = scaled(boxed, square, square, side);
  // Centring on the canvas also centres on the tile, as its margins are equal. At size 48 the side
  // is 31, so this is 8, and the odd pixel falls to the right and bottom.
  int at = (size - side) / 2;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float* c = &chick[(size_t(y) * size_t(side) + size_t(x)) * 4];
      float* o = &canvas[(size_t(y + at) * size_t(size) + size_t(x + at)) * 4];
      // Source-over for premultiplied values; the same formula serves colour and alpha.
      for (int k = 0; k < 4; ++k) o[k] = c[k] + o[k] * (1.0f - c[3]);
    }
  pb::Image out;
  out.width = out.height = size;
  out.rgba.resize(size_t(size) * size_t(size) * 4);
  for (int y = 0; y < size; ++y) {
    std::uint8_t* row = out.rgba.data() + size_t(y) * size_t(size) * 4;
    for (int x = 0; x < size; ++x) {
      const float* p = &canvas[(size_t(y) * size_t(size) + size_t(x)) * 4];
      float a = p[3];
      // Divides alpha back out, with a guard for the empty pixels outside the tile. The clamp
      // keeps float rounding error from wrapping round in the 8-bit cast.
      for (int c = 0; c < 3; ++c)
        row[x * 4 + c] =
            std::uint8_t(std::lround(std::clamp(a > 0 ? p[c] / a : 0.0f, 0.0f, 1.0f) * 255));
      row[x * 4 + 3] = std::uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
  }
  // The error_code overload doesn't throw, and its result isn't read: success is judged by
  // writePng alone.
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  return pb::writePng(pb::RgbaRows{size, size, out.rgba.data(), size * 4}, file);
}

}  // namespace

int main(int argc, char** argv) {
  std::string content, outDir;
  std::vector<int> sizes;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--content")
      content = argv[i + 1];
    else if (a == "--out")
      outDir = argv[i + 1];
    else if (a == "--size")
      sizes.push_back(std::atoi(argv[i + 1]));
  }
  // An unparsable size becomes 0 through atoi and is refused here. An empty list passes, and the
  // defaults then fill it.
  if (content.empty() || outDir.empty() ||
      std::any_of(sizes.begin(), sizes.end(), [](int s) { return s < 8 || s > 1024; })) {
    std::fprintf(stderr, "usage: make_icon --content DIR --out DIR [--size 8..1024]...\n");
    return 2;
  }
  if (sizes.empty()) sizes = {16, 24, 32, 48, 64, 128, 256};
  pb::AssetSource source(content);
  pb::PictureSheets sheets(source);
  std::string why;
  std::optional<pb::Image> picture = sheets.load(kPicture, &why);
  if (!picture) {
    std::fprintf(stderr, "make_icon: %s\n", why.c_str());
    return 1;
  }
  int code = 0;
  for (int size : sizes) {
    fs::path file = fs::path(outDir) / (std::to_string(size) + "x" + std::to_string(size)) /
                    "apps" / (std::string(kIconName) + ".png");
    if (!drawIcon(*picture, size, file)) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", file.c_str());
      code = 1;
    }
  }
  return code;
}
