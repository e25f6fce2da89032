/*
 * Finds named pictures in the content's art sheets and cuts their pixels out. find() and problem()
 * first run the private load(), which reads and checks the JSON index a single time and leaves
 * either places_ filled or the reason in problem_. The public load() goes on from a found place:
 * it reads that sheet's bytes, has decode() check the header and decode the pixels, and copies the
 * rectangle out with cut(). decode() and cut() are static and use no member, so they work without
 * an index.
 */
#include "platform/assets/picture_sheets.h"

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <vector>

#include "platform/assets/asset_source.h"
#include "platform/assets/picture_codec.h"
#include "platform/assets/picture_decoder.h"

namespace pb {
namespace {

// A whole number of the index between `low` and `high`, or nothing.
std::optional<int> indexNumber(const nlohmann::json& n, long long low, long long high) {
  // Fractions such as 1.5, strings and the null of an absent key are refused here.
  if (!n.is_number_integer()) return std::nullopt;
  // An unsigned value above `high` becomes high + 1 before it could turn negative as a long long:
  // with `high` 4096, 5000 is taken as 4097 and fails the range test below.
  long long v = n.is_number_unsigned() && n.get<std::uint64_t>() > std::uint64_t(high)
                    ? high + 1
                    : n.get<long long>();
  if (v < low || v > high) return std::nullopt;
  return int(v);
}

}  // namespace

void PictureSheets::load() {
  if (loaded_) return;
  // Set before the read, so a failed index is remembered too and not read again at each call.
  loaded_ = true;
  std::string why;
  auto text = content_.read(kIndex, &why);
  if (!text) {
    problem_ = content_.where(kIndex) + ": " + why;
    return;
  }
  // With the last argument false a syntax error does not throw: it gives a discarded value, which
  // fails the is_object() test below.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  auto bad = [&] {
    problem_ = content_.where(kIndex) + ": not an art index";
    places_.clear();
  };
  // The object test must come first, as looking up a key in an array or a number throws. A key
  // that is absent comes back as null and fails its type test.
  if (!doc.is_object() || !doc["sheets"].is_array() || !doc["pictures"].is_object()) return bad();
  struct Sheet {
    std::string file;
    int width, height;
  };
  std::vector<Sheet> sheets;
  for (auto& s : doc["sheets"]) {
    if (!s.is_object() || !s["file"].is_string() ||
        !AssetSource::isContentPath(s["file"].get<std::string>()))
      return bad();
    auto w = indexNumber(s["width"], 1, kMaxContentPictureSide);
    auto h = indexNumber(s["height"], 1, kMaxContentPictureSide);
    if (!w || !h) return bad();
    sheets.push_back({s["file"].get<std::string>(), *w, *h});
  }
  for (auto& [picture, at] : doc["pictures"].items()) {
    if (!at.is_array() || at.size() != 5) return bad();
    // Pictures name their sheet by its position in the list. With no sheets the range is 0 to -1,
    // so no number passes.
    auto sheet = indexNumber(at[0], 0, (long long)sheets.size() - 1);
    if (!sheet) return bad();
    const Sheet& on = sheets[size_t(*sheet)];
    // Each rectangle lies inside the sheet the index says it has.
    auto x = indexNumber(at[1], 0, on.width - 1);
    auto y = indexNumber(at[2], 0, on.height - 1);
    // The room left depends on the corner: on a sheet 1024 wide, x = 1000 allows widths 1 to 24. A
    // bad x leaves the width empty and a bad y the height, so testing those two covers all four.
    auto w = x ? indexNumber(at[3], 1, on.width - *x) : std::nullopt;
    auto h = y ? indexNumber(at[4], 1, on.height - *y) : std::nullopt;
    if (!w || !h) {
      problem_ = content_.where(kIndex) + ": picture \"" + picture + "\" lies outside " + on.file;
      // One bad rectangle discards the whole index, so find() never answers from a partly checked
      // one.
      places_.clear();
      return;
    }
    places_[picture] = Place{on.file, *x, *y, *w, *h};
  }
}

// The pointer leads into places_, which does not change after the first load(), so it stays good
// while this object lives.
const PictureSheets::Place* PictureSheets::find(const std::string& picture) {
  load();
  auto it = places_.find(picture);
  return it == places_.end() ? nullptr : &it->second;
}

const std::string& PictureSheets::problem() {
  load();
  return problem_;
}

std::string PictureSheets::missingMessage(const std::string& picture) {
  std::string text = "picture \"" + picture + "\" is not in the art sheets";
  if (!problem().empty()) text += " (" + problem() + ")";
  return text +
         "; tools/bake_art bakes every picture the scenes name when the game is built, and "
         "those listed in tools/art/extra_pictures.txt";
}

std::optional<Image> PictureSheets::cut(const Image& sheet, const Place& place) {
  // The sums are made in 64 bits, so a corner near the largest int cannot overflow and slip past
  // the test.
  if (sheet.empty() || place.x < 0 || place.y < 0 || place.width <= 0 || place.height <= 0 ||
      std::int64_t(place.x) + place.width > sheet.width ||
      std::int64_t(place.y) + place.height > sheet.height)
    return std::nullopt;
  Image out;
  out.width = place.width;
  out.height = place.height;
  const std::size_t row = std::size_t(place.width) * 4;
  out.rgba.resize(row * std::size_t(place.height));
  // Row y starts at pixel (place.y + y) * sheet.width + place.x: for a place at 3, 2 in a sheet 10
  // wide, row 1 starts at pixel 33, byte 132.
  for (int y = 0; y < place.height; ++y)
    std::memcpy(out.rgba.data() + row * std::size_t(y),
                sheet.rgba.data() +
                    (std::size_t(place.y + y) * std::size_t(sheet.width) + std::size_t(place.x)) * 4,
                row);
  return out;
}

std::optional<Image> PictureSheets::load(const std::string& picture, std::string* why) {
  const Place* place = find(picture);
  if (!place) {
    if (why) *why = missingMessage(picture);
    return std::nullopt;
  }
  std::string problem;
  // The sheet is read and decoded anew at each call, as nothing here keeps it; `problem` holds the
  // reason of whichever step failed.
  auto bytes = content_.read(place->sheet, &problem);
  std::optional<Image> sheet;
  if (bytes) sheet = decode(*bytes, &problem);
  if (!sheet) {
    if (why) *why = content_.where(place->sheet) + ": " + problem;
    return std::nullopt;
  }
  // The index was checked against the sizes it states itself; this checks the place against the
  // size the PNG really has.
  std::optional<Image> out = cut(*sheet, *place);
  if (!out && why) *why = "picture \"" + picture + "\" lies outside its art sheet";
  return out;
}

std::optional<Image> PictureSheets::decode(std::string_view bytes, std::string* why) {
  auto fail = [why](std::string text) -> std::optional<Image> {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size());
  auto header = readPictureHeader(data);
  // decodePixels() would take a JPEG as well, so sheets are held to PNG here.
  if (!header || header->format != PictureFormat::Png) return fail("not a PNG image");
  if (header->width < 1 || header->height < 1 || header->width > kMaxContentPictureSide ||
      header->height > kMaxContentPictureSide)
    return fail("sheet of " + std::to_string(header->width) + " x " +
                std::to_string(header->height) + " pixels is larger than " +
                std::to_string(kMaxContentPictureSide) + " x " +
                std::to_string(kMaxContentPictureSide));
  return decodePixels(data, *header, why);
}

}  // namespace pb
