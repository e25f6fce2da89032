#include "platform/assets/picture_sheets.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <vector>

#include "platform/assets/asset_source.h"
#include "platform/assets/picture_codec.h"

namespace pb {
namespace {

// A whole number of the index between `low` and `high`, or nothing.
std::optional<int> indexNumber(const nlohmann::json& n, long long low, long long high) {
  if (!n.is_number_integer()) return std::nullopt;
  long long v = n.is_number_unsigned() && n.get<std::uint64_t>() > std::uint64_t(high)
                    ? high + 1
                    : n.get<long long>();
  if (v < low || v > high) return std::nullopt;
  return int(v);
}

}  // namespace

void PictureSheets::load() {
  if (loaded_) return;
  loaded_ = true;
  std::string why;
  auto text = content_.read(kIndex, &why);
  if (!text) {
    problem_ = content_.where(kIndex) + ": " + why;
    return;
  }
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  auto bad = [&] {
    problem_ = content_.where(kIndex) + ": not an art index";
    places_.clear();
  };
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
    auto sheet = indexNumber(at[0], 0, (long long)sheets.size() - 1);
    if (!sheet) return bad();
    const Sheet& on = sheets[size_t(*sheet)];
    // Each rectangle lies inside the sheet the index says it has.
    auto x = indexNumber(at[1], 0, on.width - 1);
    auto y = indexNumber(at[2], 0, on.height - 1);
    auto w = x ? indexNumber(at[3], 1, on.width - *x) : std::nullopt;
    auto h = y ? indexNumber(at[4], 1, on.height - *y) : std::nullopt;
    if (!w || !h) {
      problem_ = content_.where(kIndex) + ": picture \"" + picture + "\" lies outside " + on.file;
      places_.clear();
      return;
    }
    places_[picture] = Place{on.file, *x, *y, *w, *h};
  }
}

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

SDL_Surface* PictureSheets::cut(SDL_Surface* sheet, const Place& place) {
  SDL_Rect from{place.x, place.y, place.width, place.height};
  if (!sheet || from.x < 0 || from.y < 0 || from.w <= 0 || from.h <= 0 ||
      std::int64_t(from.x) + from.w > sheet->w || std::int64_t(from.y) + from.h > sheet->h)
    return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, from.w, from.h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  SDL_SetSurfaceBlendMode(sheet, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(sheet, &from, out, nullptr);
  return out;
}

SDL_Surface* PictureSheets::load(const std::string& picture, std::string* why) {
  const Place* place = find(picture);
  if (!place) {
    if (why) *why = missingMessage(picture);
    return nullptr;
  }
  std::string problem;
  auto bytes = content_.read(place->sheet, &problem);
  SDL_Surface* sheet = bytes ? decode(*bytes, &problem) : nullptr;
  if (!sheet) {
    if (why) *why = content_.where(place->sheet) + ": " + problem;
    return nullptr;
  }
  SDL_Surface* out = cut(sheet, *place);
  SDL_FreeSurface(sheet);
  if (!out && why) *why = "picture \"" + picture + "\" lies outside its art sheet";
  return out;
}

SDL_Surface* PictureSheets::decode(std::string_view bytes, std::string* why) {
  auto fail = [why](std::string text) -> SDL_Surface* {
    if (why) *why = std::move(text);
    return nullptr;
  };
  auto header =
      readPictureHeader(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!header || header->format != PictureFormat::Png) return fail("not a PNG image");
  if (header->width < 1 || header->height < 1 || header->width > kMaxContentPictureSide ||
      header->height > kMaxContentPictureSide)
    return fail("sheet of " + std::to_string(header->width) + " x " +
                std::to_string(header->height) + " pixels is larger than " +
                std::to_string(kMaxContentPictureSide) + " x " +
                std::to_string(kMaxContentPictureSide));
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return fail(SDL_GetError());
  SDL_Surface* sheet = IMG_LoadTyped_RW(rw, 1, "PNG");
  if (!sheet) return fail(std::string("damaged image: ") + IMG_GetError());
  if (sheet->w != header->width || sheet->h != header->height) {
    SDL_FreeSurface(sheet);
    return fail("image size differs from its header");
  }
  return sheet;
}

}  // namespace pb
