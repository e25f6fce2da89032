/*
 * Reads the scene manifest once, in the constructor, into a map from lower-case names to their
 * listed spelling, which the lookups then search. An unreadable manifest leaves the map empty and
 * its reason is kept for missingMessage; a malformed one throws SceneError.
 */
#include "platform/core/scene_library.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/assets/asset_source.h"

namespace pb {

std::string toLower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

SceneLibrary::SceneLibrary(const AssetSource& content) {
  std::string label = content.where(kSceneManifest);
  manifest_ = label;
  auto text = content.read(kSceneManifest, &manifestProblem_);
  if (!text) {
    manifestProblem_ += " (the build writes it from the files in scenes/)";
    return;
  }
  // With exceptions off, broken JSON yields a discarded value, which fails the is_object() test
  // below.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    throw SceneError(label + ": a scene manifest is an object with a list \"scenes\" of names");
  for (auto& entry : doc["scenes"]) {
    if (!entry.is_string())
      throw SceneError(label + ": " + entry.dump() + ": a scene name must be a text");
    std::string name = entry.get<std::string>();
    if (name.empty() || name.find('/') != std::string::npos ||
        !AssetSource::isContentPath("scenes/" + name + ".json"))
      throw SceneError(label + ": " + entry.dump() + " is not a scene name");
    // emplace keeps the earlier entry: after "Farm", the name "farm" finds its key taken, and
    // it->second supplies "Farm" for the message.
    auto [it, fresh] = byLowerName_.emplace(toLower(name), name);
    if (!fresh)
      throw SceneError(label + ": duplicate scene name: '" + name + "' is also '" + it->second +
                       "' (scene names ignore letter case)");
  }
}

std::optional<std::string> SceneLibrary::find(std::string_view name) const {
  auto it = byLowerName_.find(toLower(name));
  if (it == byLowerName_.end()) return std::nullopt;
  // Uses the listed spelling, so "FARM" still gives "scenes/Farm.json" where file names are
  // case-sensitive.
  return "scenes/" + it->second + ".json";
}

std::optional<std::string> SceneLibrary::canonicalName(std::string_view name) const {
  auto it = byLowerName_.find(toLower(name));
  if (it == byLowerName_.end()) return std::nullopt;
  return it->second;
}

std::string SceneLibrary::missingMessage(std::string_view name) const {
  std::string text = "no scene named '" + std::string(name) + "' in the scene manifest " +
                     (manifest_.empty() ? std::string("(no content folder)") : manifest_);
  if (!manifestProblem_.empty()) text += ": " + manifestProblem_;
  return text;
}

std::vector<std::string> SceneLibrary::names() const {
  std::vector<std::string> out;
  // Follows the order of the lower-case keys, not the manifest's.
  for (auto& [k, name] : byLowerName_) out.push_back(name);
  return out;
}

}  // namespace pb
