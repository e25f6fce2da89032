// The asset source: content paths, reads through the platform's content
// files, limits, the scene manifest the build writes and the content it
// copies into its folder.
#include "platform/assets/asset_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/scene_library.h"
#include "temp_dir.h"
#include "test_files.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

class AssetSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir / "content" / "scenes"); }
  void write(const fs::path& file, const std::string& text) {
    // Makes the folders on the way, so a test can name a file at any depth.
    fs::create_directories((dir / file).parent_path());
    std::ofstream(dir / file, std::ios::binary) << text;
  }
  test::TempDir tmp_{"pb-assets"};
  fs::path dir = tmp_.path();
};

TEST(AssetPath, OnlyPathsInsideTheContentAreContentPaths) {
  for (const char* good : {"manifest.json", "scenes/Farm.json", "sounds/cow.ogg", "a/b/c.png"})
    EXPECT_TRUE(AssetSource::isContentPath(good)) << good;
  // In turn: empty, absolute, two that climb out, a doubled slash, a leading dot part, a trailing
  // slash, a backslash and a closing dot part. Some would reach the same file as an accepted path,
  // such as scenes//Farm.json, and are refused all the same.
  for (const char* bad : {"", "/etc/passwd", "../secret", "scenes/../../x", "scenes//Farm.json",
                          "./scenes/Farm.json", "scenes/", "scenes\\Farm.json", "scenes/."})
    EXPECT_FALSE(AssetSource::isContentPath(bad)) << bad;
  // The length is passed so that the string keeps its zero byte; built from the literal alone it
  // would end there and be just a.
  EXPECT_FALSE(AssetSource::isContentPath(std::string("a\0b", 3)));
}

TEST_F(AssetSourceTest, ReadsFilesByContentPathAndRefusesOthers) {
  write("content/scenes/Farm.json", "{\"objects\": []}");
  write("secret.txt", "not content");
  AssetSource content((dir / "content").string());
  std::string why;
  // On a failed read the reason takes the place of the text, so the mismatch message shows it.
  EXPECT_EQ(content.read("scenes/Farm.json", &why).value_or(why), "{\"objects\": []}");
  EXPECT_TRUE(content.exists("scenes/Farm.json"));
  EXPECT_FALSE(content.read("scenes/Pond.json", &why));
  EXPECT_EQ(why, "cannot be opened");
  // The file exists, but outside the content.
  EXPECT_FALSE(content.read("../secret.txt", &why));
  EXPECT_EQ(why, "not a path inside the content folder");
  EXPECT_FALSE(content.exists("../secret.txt"));
  EXPECT_EQ(content.where("scenes/Farm.json"), (dir / "content" / "scenes" / "Farm.json").string());
  // A source made without a folder reads nothing and gives that as its reason.
  EXPECT_FALSE(AssetSource().read("scenes/Farm.json", &why));
  EXPECT_EQ(why, "no content folder");
}

// The limit is inclusive: 5000 bytes pass at 5000 and fail at 4999, where the file is refused
// whole and not cut short.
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
  // The source is a temporary that is gone after this line, so the open file must not depend on
  // it.
  std::unique_ptr<ContentFile> in = AssetSource((dir / "content").string()).open("sounds/x.bin");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->size(), 3);
  char got[8] = {};
  // Two bytes, then the one left of the six asked for, then 0. The zero-filled buffer ends the
  // text after abc, and the last read must leave it as it is.
  EXPECT_EQ(in->read(got, 2), 2u);
  EXPECT_EQ(in->read(got + 2, sizeof got - 2), 1u);
  EXPECT_EQ(in->read(got, sizeof got), 0u) << "nothing after the end";
  EXPECT_EQ(std::string(got), "abc");
  EXPECT_EQ(AssetSource((dir / "content").string()).open("sounds/none.bin"), nullptr);
}

// The manifest tool the build runs.
int makeManifest(const fs::path& content) {
  // The -D settings come before -P because CMake hands the script only those ahead of it. Output
  // is thrown away, so the exit status is all a test gets.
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
  // Sorted by name, though Pond was written first, and without the .txt file.
  EXPECT_EQ(nlohmann::json::parse(in)["scenes"], nlohmann::json({"Farm", "Pond"}));

  // Differs from Farm.json only in case. The loader finds a scene without regard to case, as the
  // next test shows, so two such files would share one name.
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
  // Asked for in lower case, yet found under the manifest's spelling, Farm.
  engine.loadSceneNow("farm");
  EXPECT_NE(engine.findPath("barn"), nullptr);
  // Pond.json exists but is not listed, so the load must fail by the manifest alone, leave Farm as
  // the current scene and log the reason.
  engine.loadSceneNow("Pond");
  EXPECT_EQ(engine.sceneName(), "Farm");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("no scene named 'Pond' in the scene manifest " +
                              (dir / "content" / "manifest.json").string()),
            std::string::npos)
      << lines.back();
}

// The copy the build makes of the committed content, beside what it makes
// itself (the manifest, the art, the cut font).
int copyContent(const fs::path& source, const fs::path& content) {
  // The quotes around MADE keep the shell from taking its semicolons as the ends of commands.
  std::string cmd = std::string(PB_CMAKE) + " -DSOURCE=" + source.string() +
                    " -DCONTENT=" + content.string() +
                    " \"-DMADE=manifest.json;art;fonts/LabelsCjk.otf\" -P " + PB_CONTENT_TOOL +
                    " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

TEST_F(AssetSourceTest, TheBuildsContentIsTheSourcesBesideWhatTheBuildMakes) {
  // An older build left its own files in the source; the build folder holds
  // what it made and a scene since deleted.
  for (auto [file, text] : std::initializer_list<std::pair<const char*, const char*>>{
           {"src/scenes/Farm.json", "farm, edited"},
           {"src/sounds/cow.ogg", "moo"},
           {"src/fonts/Comic.otf", "comic"},
           {"src/artwork/cover.png", "cover"},
           {"src/manifest.json", "old manifest"},
           {"src/art/sheet-9.png", "old sheet"},
           {"src/fonts/LabelsCjk.otf", "old cut"},
           {"out/scenes/Farm.json", "farm"},
           {"out/scenes/Gone.json", "gone"},
           {"out/manifest.json", "manifest"},
           {"out/art/index.json", "index"},
           {"out/fonts/LabelsCjk.otf", "cut"}})
    write(file, text);
  ASSERT_EQ(copyContent(dir / "src", dir / "out"), 0);
  const struct {
    const char* path;
    const char* text;  // nullptr: not there
  } rows[] = {
      {"scenes/Farm.json", "farm, edited"},  // changed in the source
      {"sounds/cow.ogg", "moo"},             // new in the source
      {"fonts/Comic.otf", "comic"},          // beside a file the build makes
      {"artwork/cover.png", "cover"},        // "art" only as the start of a name
      {"scenes/Gone.json", nullptr},         // no longer in the source
      {"manifest.json", "manifest"},         // made by the build: kept as it made it
      {"art/index.json", "index"},
      {"art/sheet-9.png", nullptr},  // the older build's, not copied
      {"fonts/LabelsCjk.otf", "cut"},
  };
  for (auto& row : rows) {
    const fs::path file = dir / "out" / row.path;
    if (row.text)
      EXPECT_EQ(test::slurp(file), row.text) << row.path;
    else
      EXPECT_FALSE(fs::exists(file)) << row.path;
  }
  // A rerun rewrites nothing.
  const auto copied = fs::last_write_time(dir / "out" / "sounds" / "cow.ogg");
  // An hour back makes the copy older than its source. A tool that went by time, or copied
  // regardless, would write the file anew and lose this time.
  fs::last_write_time(dir / "out" / "sounds" / "cow.ogg", copied - std::chrono::hours(1));
  ASSERT_EQ(copyContent(dir / "src", dir / "out"), 0);
  EXPECT_EQ(fs::last_write_time(dir / "out" / "sounds" / "cow.ogg"),
            copied - std::chrono::hours(1));
}

// Every committed scene is listed in the build's manifest and copied into
// its content as it is.
TEST(BuiltContent, HoldsEveryCommittedSceneAsItIs) {
  std::ifstream in(fs::path(PB_CONTENT_DIR) / "manifest.json");
  ASSERT_TRUE(in) << "the build writes " << PB_CONTENT_DIR << "/manifest.json";
  auto listed = nlohmann::json::parse(in)["scenes"];
  int scenes = 0;
  for (auto& e : fs::directory_iterator(fs::path(PB_SOURCE_DIR) / "content" / "scenes")) {
    if (e.path().extension() != ".json") continue;
    ++scenes;
    EXPECT_NE(std::find(listed.begin(), listed.end(), e.path().stem().string()), listed.end())
        << e.path();
    EXPECT_EQ(test::slurp(fs::path(PB_CONTENT_DIR) / "scenes" / e.path().filename()),
              test::slurp(e.path()))
        << e.path().filename() << " is not copied as it is";
  }
  // With each scene file found in the list and their names distinct, equal counts mean the list
  // holds nothing else, such as a scene since deleted.
  EXPECT_EQ(scenes, int(listed.size()));
}

}  // namespace
}  // namespace pb
