// The asset source: content paths, reads through the platform's content
// files, limits, and the scene manifest the build writes.
#include "platform/assets/asset_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_library.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

class AssetSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("pb-assets-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "content" / "scenes");
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const fs::path& file, const std::string& text) {
    fs::create_directories((dir / file).parent_path());
    std::ofstream(dir / file, std::ios::binary) << text;
  }
  fs::path dir;
};

TEST(AssetPath, OnlyPathsInsideTheContentAreContentPaths) {
  for (const char* good : {"manifest.json", "scenes/Farm.json", "sounds/cow.ogg", "a/b/c.png"})
    EXPECT_TRUE(AssetSource::isContentPath(good)) << good;
  for (const char* bad : {"", "/etc/passwd", "../secret", "scenes/../../x", "scenes//Farm.json",
                          "./scenes/Farm.json", "scenes/", "scenes\\Farm.json", "scenes/."})
    EXPECT_FALSE(AssetSource::isContentPath(bad)) << bad;
  EXPECT_FALSE(AssetSource::isContentPath(std::string("a\0b", 3)));
}

TEST_F(AssetSourceTest, ReadsFilesByContentPathAndRefusesOthers) {
  write("content/scenes/Farm.json", "{\"objects\": []}");
  write("secret.txt", "not content");
  AssetSource content((dir / "content").string());
  std::string why;
  EXPECT_EQ(content.read("scenes/Farm.json", &why).value_or(why), "{\"objects\": []}");
  EXPECT_TRUE(content.exists("scenes/Farm.json"));
  EXPECT_FALSE(content.read("scenes/Pond.json", &why));
  EXPECT_EQ(why, "cannot be opened");
  // The file exists, but outside the content.
  EXPECT_FALSE(content.read("../secret.txt", &why));
  EXPECT_EQ(why, "not a path inside the content folder");
  EXPECT_FALSE(content.exists("../secret.txt"));
  EXPECT_EQ(content.where("scenes/Farm.json"), (dir / "content" / "scenes" / "Farm.json").string());
  EXPECT_FALSE(AssetSource().read("scenes/Farm.json", &why));
  EXPECT_EQ(why, "no content folder");
}

TEST_F(AssetSourceTest, ReadsNoMoreThanTheLimit) {
  write("content/big.bin", std::string(5000, 'x'));
  AssetSource content((dir / "content").string());
  std::string why;
  EXPECT_EQ(content.read("big.bin", &why, 5000).value_or("").size(), 5000u);
  EXPECT_FALSE(content.read("big.bin", &why, 4999));
  EXPECT_EQ(why, "longer than 4999 bytes");
}

TEST_F(AssetSourceTest, OpensContentFilesThatKnowTheirSizeAndReadToTheEnd) {
  write("content/sounds/x.bin", "abc");
  std::unique_ptr<ContentFile> in = AssetSource((dir / "content").string()).open("sounds/x.bin");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->size(), 3);
  char got[8] = {};
  EXPECT_EQ(in->read(got, 2), 2u);
  EXPECT_EQ(in->read(got + 2, sizeof got - 2), 1u);
  EXPECT_EQ(in->read(got, sizeof got), 0u) << "nothing after the end";
  EXPECT_EQ(std::string(got), "abc");
  EXPECT_EQ(AssetSource((dir / "content").string()).open("sounds/none.bin"), nullptr);
}

// The manifest tool the build runs.
int makeManifest(const fs::path& content) {
  std::string cmd = std::string(PB_CMAKE) + " -DCONTENT=" + content.string() + " -P " +
                    PB_MANIFEST_TOOL + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

TEST_F(AssetSourceTest, TheManifestToolListsTheSceneFilesAndRefusesCaseTwins) {
  write("content/scenes/Pond.json", "{}");
  write("content/scenes/Farm.json", "{}");
  write("content/scenes/notes.txt", "not a scene");
  ASSERT_EQ(makeManifest(dir / "content"), 0);
  std::ifstream in(dir / "content" / "manifest.json");
  EXPECT_EQ(nlohmann::json::parse(in)["scenes"], nlohmann::json({"Farm", "Pond"}));

  write("content/scenes/farm.json", "{}");
  EXPECT_NE(makeManifest(dir / "content"), 0);
}

TEST_F(AssetSourceTest, ASceneMissingFromTheManifestIsTheLoadersClearError) {
  write("content/manifest.json", R"({"scenes": ["Farm"]})");
  write("content/scenes/Farm.json", R"({"objects": [{"name": "barn"}]})");
  write("content/scenes/Pond.json", R"({"objects": [{"name": "pond"}]})");
  EngineConfig c = EngineConfig::quiet();
  c.contentDir = dir / "content";
  Engine engine(c);
  std::vector<std::string> lines;
  engine.trace().setSink([&](const std::string& l) { lines.push_back(l); });
  engine.loadSceneNow("farm");
  EXPECT_NE(engine.findPath("barn"), nullptr);
  engine.loadSceneNow("Pond");
  EXPECT_EQ(engine.sceneName(), "Farm");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("no scene named 'Pond' in the scene manifest " +
                              (dir / "content" / "manifest.json").string()),
            std::string::npos)
      << lines.back();
}

TEST(SourceContent, TheManifestListsEverySceneFile) {
  std::ifstream in(fs::path(PB_SOURCE_CONTENT_DIR) / "manifest.json");
  ASSERT_TRUE(in) << "the build writes content/manifest.json";
  auto listed = nlohmann::json::parse(in)["scenes"];
  for (auto& e : fs::directory_iterator(fs::path(PB_SOURCE_CONTENT_DIR) / "scenes")) {
    if (e.path().extension() != ".json") continue;
    EXPECT_NE(std::find(listed.begin(), listed.end(), e.path().stem().string()), listed.end())
        << e.path();
  }
}

}  // namespace
}  // namespace pb
