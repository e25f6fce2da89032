#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// A scene file that cannot be used. The message names the file, the object
// path, the component and the field, and what is wrong.
struct SceneError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The scene files of a content folder: content/scenes/<Name>.json. Names are
// matched without regard to letter case; two files whose names differ only
// in case are refused.
class SceneLibrary {
 public:
  SceneLibrary() = default;
  explicit SceneLibrary(const std::filesystem::path& contentDir);
  std::optional<std::filesystem::path> find(std::string_view name) const;
  // The scene's name as its file spells it.
  std::optional<std::string> canonicalName(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  struct Entry {
    std::string name;
    std::filesystem::path file;
  };
  std::map<std::string, Entry> byLowerName_;
};

std::string toLower(std::string_view s);

}  // namespace pb
