/*
 * Indexes the .json files directly inside the content folder's scenes directory by lower-cased
 * stem. The constructor fills the map once; lookups lower-case their argument the same way, so
 * "MENU" finds Menu.json, and give nullopt for an unknown name.
 */
#include "platform/scene_library.h"

#include <algorithm>
#include <cctype>

namespace pb {

std::string toLower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
  // which is undefined.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

SceneLibrary::SceneLibrary(const std::filesystem::path& contentDir) {
  auto dir = contentDir / "scenes";
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec))
    throw SceneError(dir.string() + ": no scenes folder in the content folder");
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified; sorting makes a duplicate blame the same file on each run.
  std::sort(files.begin(), files.end());
  for (auto& f : files) {
    std::string name = f.stem().string();
    auto [it, fresh] = byLowerName_.emplace(toLower(name), Entry{name, f});
    if (!fresh)
      throw SceneError(f.string() + ": duplicate scene name: '" + name + "' is also " +
                       it->second.file.filename().string() + " (scene names ignore letter case)");
  }
}

std::optional<std::filesystem::path> SceneLibrary::find(std::string_view name) const {
  auto it = byLowerName_.find(toLower(name));
  if (it == byLowerName_.end()) return std::nullopt;
  return it->second.file;
}

std::optional<std::string> SceneLibrary::canonicalName(std::string_view name) const {
  auto it = byLowerName_.find(toLower(name));
  if (it == byLowerName_.end()) return std::nullopt;
  return it->second.name;
}

// Follows the map, so the names come sorted by their lower-case form.
std::vector<std::string> SceneLibrary::names() const {
  std::vector<std::string> out;
  for (auto& [k, e] : byLowerName_) out.push_back(e.name);
  return out;
}

}  // namespace pb
