#include "platform/assets/picture_sheets.h"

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

}  // namespace pb
