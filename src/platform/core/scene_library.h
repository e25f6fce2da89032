#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

class AssetSource;

// A scene file that cannot be used. The message names the file, the object
// path, the component and the field, and what is wrong.
struct SceneError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The scenes of the content: the names listed in the scene manifest
// (kSceneManifest, written by the build from content/scenes/*.json, since the
// folders inside an Android package cannot be listed), each read from
// scenes/<Name>.json. Names are matched without regard to letter case; two
// names that differ only in case are refused. Content without a manifest
// (pictures and sounds only) has no scenes; a malformed one is refused.
class SceneLibrary {
 public:
  static constexpr const char* kSceneManifest = "manifest.json";

  SceneLibrary() = default;
  explicit SceneLibrary(const AssetSource& content);
  // The scene's content path ("scenes/Farm.json"), empty when the manifest
  // does not list it.
  std::optional<std::string> find(std::string_view name) const;
  // The scene's name as its file spells it.
  std::optional<std::string> canonicalName(std::string_view name) const;
  std::vector<std::string> names() const;
  // The message for a scene that is not there: names the manifest, and why
  // it could not be read if it could not.
  std::string missingMessage(std::string_view name) const;

 private:
  std::map<std::string, std::string> byLowerName_;
  std::string manifest_;
  std::string manifestProblem_;
};

std::string toLower(std::string_view s);

}  // namespace pb
