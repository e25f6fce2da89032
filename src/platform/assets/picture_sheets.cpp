#include "platform/assets/picture_sheets.h"

#include <SDL.h>
#include <SDL_image.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/assets/asset_source.h"

namespace pb {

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
  std::vector<std::string> sheets;
  for (auto& s : doc["sheets"]) {
    if (!s.is_object() || !s["file"].is_string() ||
        !AssetSource::isContentPath(s["file"].get<std::string>()))
      return bad();
    sheets.push_back(s["file"].get<std::string>());
  }
  for (auto& [picture, at] : doc["pictures"].items()) {
    if (!at.is_array() || at.size() != 5) return bad();
    for (auto& n : at)
      if (!n.is_number_integer() || n.get<int>() < 0) return bad();
    size_t sheet = at[0].get<size_t>();
    if (sheet >= sheets.size()) return bad();
    places_[picture] = Place{sheets[sheet], at[1].get<int>(), at[2].get<int>(), at[3].get<int>(),
                             at[4].get<int>()};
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
  if (!sheet || from.w <= 0 || from.h <= 0 || from.x + from.w > sheet->w ||
      from.y + from.h > sheet->h)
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
  SDL_RWops* in = content_.open(place->sheet, why);
  SDL_Surface* sheet = in ? IMG_Load_RW(in, 1) : nullptr;
  if (!sheet) {
    if (why && in) *why = content_.where(place->sheet) + ": " + IMG_GetError();
    return nullptr;
  }
  SDL_Surface* out = cut(sheet, *place);
  SDL_FreeSurface(sheet);
  if (!out && why) *why = "picture \"" + picture + "\" lies outside its art sheet";
  return out;
}

}  // namespace pb
