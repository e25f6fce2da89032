// The index of scene kinds in docs/ (written by tools/make_kind_index.cmake
// from the registrations in src/) against the registry and the real scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "platform/core/class_registry.h"
#include "test_files.h"

namespace pb::test {
namespace {

const std::filesystem::path kContent = PB_CONTENT_DIR;

// Only table rows whose first cell opens with a backtick count, so heading and rule rows drop out.
// The name starts at offset 3: in "| `Cow` |" the closing backtick is at 6, giving 6 - 3 = 3
// characters.
std::set<std::string> indexedKinds() {
  std::istringstream in(slurp(std::filesystem::path(PB_SOURCE_DIR) / "docs" / "scene_kinds.md"));
  std::set<std::string> kinds;
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("| `")) kinds.insert(line.substr(3, line.find('`', 3) - 3));
  return kinds;
}

// Descends into every value even after a match, since an object with a kind can hold further ones
// in its children.
void collectKinds(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    if (auto k = j.find("kind"); k != j.end() && k->is_string()) out.insert(k->get<std::string>());
    for (auto& [key, value] : j.items()) collectKinds(value, out);
  } else if (j.is_array()) {
    for (auto& value : j) collectKinds(value, out);
  }
}

// A registered kind that is absent from the index passes unless a scene uses it.
TEST(SceneKindIndex, ListsEveryKindTheScenesUseAndOnlyRegisteredOnes) {
  const std::set<std::string> indexed = indexedKinds();
  ASSERT_GT(indexed.size(), 40u) << "docs/scene_kinds.md is missing or unreadable";
  for (const std::string& kind : indexed)
    EXPECT_NE(ClassRegistry::instance().find(kind), nullptr) << kind << " is not registered";

  int scenes = 0;
  // Subfolders are not searched, and an entry that is not valid JSON makes the parse throw,
  // failing the test.
  for (auto& entry : std::filesystem::directory_iterator(kContent / "scenes")) {
    std::set<std::string> used;
    collectKinds(nlohmann::json::parse(slurp(entry.path())), used);
    for (const std::string& kind : used)
      EXPECT_TRUE(indexed.count(kind)) << entry.path().filename() << " uses " << kind;
    ++scenes;
  }
  // An empty folder would otherwise pass without one comparison.
  EXPECT_GT(scenes, 0);
}

}  // namespace
}  // namespace pb::test
