// The baked art and the shipped label fonts: the bake tool's sheets are the
// same bytes on every run, every picture a scene names is in them, the game
// draws every scene from them, and every label text has a font with all its
// characters.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/assets/asset_source.h"
#include "platform/assets/picture_codec.h"
#include "platform/assets/picture_sheets.h"
#include "platform/assets/sheets_ahead.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl/offscreen_target.h"
#include "platform/render/sdl/sdl_renderer.h"
#include "platform/render/sdl/sdl_texture_cache.h"
#include "platform/services/log.h"
#include "platform/ui/markup.h"
#include "scene_fixture.h"
#include "temp_dir.h"
#include "test_files.h"

namespace pb::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using pb::test::slurp;

// Every text under a setting whose name holds "picture" (as the bake tool
// reads them), or under "text" (labels).
void strings(const json& node, const std::string& keyPart, bool under, std::set<std::string>& out) {
  if (node.is_object()) {
    for (auto& [key, value] : node.items()) {
      std::string lower = key;
      for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      strings(value, keyPart, lower.find(keyPart) != std::string::npos, out);
    }
  } else if (node.is_array()) {
    for (auto& value : node) strings(value, keyPart, under, out);
  } else if (node.is_string() && under) {
    out.insert(node.get<std::string>());
  }
}

std::vector<std::string> gameScenes() {
  std::ifstream in(fs::path(PB_CONTENT_DIR) / "manifest.json");
  return json::parse(in)["scenes"].get<std::vector<std::string>>();
}

json sceneFile(const std::string& name) {
  return json::parse(slurp(fs::path(PB_CONTENT_DIR) / "scenes" / (name + ".json")));
}

class BakeTool : public ::testing::Test {
 protected:
  void write(const fs::path& file, const std::string& text) {
    fs::create_directories((dir / file).parent_path());
    std::ofstream(dir / file, std::ios::binary) << text;
  }
  // Runs the tool on dir/<content>; its exit code, its error text in `err`.
  int bake(const std::string& content, std::string* err = nullptr) {
    std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + PB_BAKE_ART + " --content " +
                      (dir / content).string() + " --font " + PB_EMOJI_FONT + " >/dev/null 2>" +
                      (dir / "err").string();
    int status = std::system(cmd.c_str());
    if (err) *err = slurp(dir / "err");
    return WEXITSTATUS(status);
  }
  pb::test::TempDir tmp_{"pb-bake"};
  fs::path dir = tmp_.path();
};

TEST_F(BakeTool, BakesEveryPictureTheScenesNameIntoTheSameBytesOnEveryRun) {
  const std::string scene = R"({"objects": [
    {"name": "Cow", "components": [{"kind": "SpriteRenderer", "picture": "🐄"}]},
    {"name": "Sun", "components": [{"kind": "SpriteRenderer", "picture": "pictures/sun.png"}]},
    {"name": "Pig", "components": [{"kind": "SpriteAnimator", "clips": [
      {"name": "run", "frames": [{"picture": "🐖"}, {"picture": "🐄"}]}]}]},
    {"name": "Label", "components": [{"kind": "UILabel", "text": "🐑"}]}]})";
  for (auto* content : {"a", "b"}) {
    write(std::string(content) + "/scenes/Farm.json", scene);
    ASSERT_EQ(bake(content), 0);
  }
  for (auto* file : {"art/index.json", "art/sheet-0.png"})
    EXPECT_EQ(slurp(dir / "a" / file), slurp(dir / "b" / file)) << file;
  EXPECT_FALSE(fs::exists(dir / "a" / "art" / "sheet-1.png"));
  auto index = json::parse(slurp(dir / "a" / "art" / "index.json"));
  std::set<std::string> baked;
  for (auto& [picture, place] : index["pictures"].items()) baked.insert(picture);
  EXPECT_EQ(baked, (std::set<std::string>{"🐄", "🐖"})) << "pictures only, PNG files aside";

  AssetSource content((dir / "a").string());
  PictureSheets sheets(content);
  const auto* cow = sheets.find("🐄");
  ASSERT_NE(cow, nullptr) << sheets.problem();
  EXPECT_EQ(cow->sheet, "art/sheet-0.png");
  EXPECT_GT(cow->width, 100);
  EXPECT_EQ(sheets.find("🐑"), nullptr);
  EXPECT_NE(sheets.missingMessage("🐑").find("tools/bake_art"), std::string::npos);
}

TEST_F(BakeTool, APictureTheEmojiFontCannotDrawStopsTheBakeNamingTheScene) {
  write(
      "c/scenes/Bad.json",
      R"({"objects": [{"name": "Q", "components": [{"kind": "SpriteRenderer", "picture": "Q"}]}]})");
  std::string err;
  EXPECT_NE(bake("c", &err), 0);
  EXPECT_NE(err.find("bake_art: "), std::string::npos) << err;
  EXPECT_NE(err.find("Bad.json: picture \"Q\" has no glyph for U+0051"), std::string::npos) << err;
}

// The sheets of the game's own content hold every picture its scenes name,
// and every scene draws with no picture or font missing.
class GameArt : public ::testing::TestWithParam<std::string> {};

TEST_P(GameArt, EveryPictureOfTheSceneIsBakedAndItDrawsFromTheSheets) {
  std::set<std::string> pictures;
  strings(sceneFile(GetParam()), "picture", false, pictures);
  AssetSource content(PB_CONTENT_DIR);
  PictureSheets sheets(content);
  for (auto& p : pictures) {
    if (p.size() > 4 && p.substr(p.size() - 4) == ".png") continue;
    EXPECT_NE(sheets.find(p), nullptr) << sheets.missingMessage(p) << " (run the build again)";
  }

  TestScene s;
  s.load(GetParam());
  s.frames(2);
  OffscreenTarget target(1280, 720);
  SdlRenderer r(s.engine(), target.renderer());
  r.draw(true);
  for (auto& line : s.trace()) EXPECT_EQ(line.find(" log error "), std::string::npos) << line;
}

// The window decodes its first scene's sheets on threads while SDL opens it:
// the menu drawn from those is the menu drawn from sheets decoded when first
// needed, and a sheet that cannot be read is left out for the cache to read.
TEST(SheetsAhead, TheMenuDrawnFromSheetsDecodedAheadIsTheSamePicture) {
  TestScene s;
  s.load("MainMenu");
  s.frames(2);
  AssetSource content(PB_CONTENT_DIR);
  std::vector<std::string> sheets;
  for (int i = 0; fs::exists(fs::path(PB_CONTENT_DIR) / "art" /
                             ("sheet-" + std::to_string(i) + ".png"));
       ++i)
    sheets.push_back("art/sheet-" + std::to_string(i) + ".png");
  ASSERT_GT(sheets.size(), 1u);
  auto draw = [&](bool ahead) {
    OffscreenTarget target(640, 360);
    SdlRenderer r(s.engine(), target.renderer());
    if (ahead) {
      std::vector<std::string> asked = sheets;
      asked.push_back("art/no-such-sheet.png");
      SheetsAhead decoding(content, asked);
      auto taken = decoding.take();
      EXPECT_EQ(taken.size(), sheets.size());
      for (auto& [sheet, pixels] : taken) r.textures().addDecodedSheet(sheet, std::move(pixels));
    }
    r.draw(true);
    std::vector<glm::u8vec4> pixels;
    for (int y = 0; y < target.height(); ++y)
      for (int x = 0; x < target.width(); ++x) pixels.push_back(target.pixel(x, y));
    return pixels;
  };
  EXPECT_TRUE(draw(false) == draw(true));
  for (auto& line : s.trace()) EXPECT_EQ(line.find(" log error "), std::string::npos) << line;
}

// Damaged art: an index whose rectangles leave their sheet, sheets larger
// than any picture of the content may be, or not pictures at all. Each is
// refused with its reason, and sheets decoded ahead on threads are left out
// (with nothing of theirs left behind).
TEST_F(BakeTool, DamagedSheetsAndIndexRectanglesAreRefusedWithTheirReason) {
  Image small;
  small.width = 8;
  small.height = 4;
  for (int i = 0; i < 8 * 4 * 4; ++i) small.rgba.push_back(std::uint8_t(i * 7 + 1));
  Image wide;
  wide.width = kMaxContentPictureSide + 1;
  wide.height = 1;
  wide.rgba.assign(size_t(wide.width) * 4, 90);
  auto png = [](const Image& img) {
    auto b = encodePng(img);
    return std::string(b.begin(), b.end());
  };
  struct Case {
    const char* name;
    std::string sheet;  // the bytes of art/sheet-0.png
    std::string place;  // of "cow" on it
    const char* why;    // in the problem or the load's reason
  } cases[] = {
      {"fits", png(small), "[0, 2, 1, 6, 3]", nullptr},
      {"wider than its sheet", png(small), "[0, 2, 1, 7, 3]", "lies outside art/sheet-0.png"},
      {"largest numbers", png(small), "[0, 1, 1, 2147483647, 2147483647]", "lies outside"},
      {"beyond an int", png(small), "[0, 4294967296, 0, 1, 1]", "lies outside"},
      {"negative", png(small), "[0, -1, 0, 1, 1]", "lies outside"},
      {"empty", png(small), "[0, 0, 0, 0, 1]", "lies outside"},
      {"no such sheet", png(small), "[1, 0, 0, 1, 1]", "not an art index"},
      {"sheet over the size cap", png(wide), "[0, 0, 0, 1, 1]", "larger than 4096 x 4096"},
      {"sheet not a picture", std::string(5000, 'x'), "[0, 0, 0, 1, 1]", "not a PNG image"},
      {"sheet cut short", png(small).substr(0, 60), "[0, 0, 0, 1, 1]", "damaged image"},
  };
  for (auto& c : cases) {
    write("art/index.json", R"({"sheets": [{"file": "art/sheet-0.png", "width": 8, "height": 4}],
                                "pictures": {"cow": )" + c.place + "}}");
    write("art/sheet-0.png", c.sheet);
    AssetSource content(dir.string());
    PictureSheets sheets(content);
    std::string why;
    std::optional<Image> cow = sheets.load("cow", &why);
    if (!c.why) {
      ASSERT_TRUE(cow) << c.name << ": " << why;
      EXPECT_EQ(cow->width, 6);
      EXPECT_EQ(cow->height, 3);
      // Rows 1 to 3 of the sheet from column 2 on, as they are.
      std::vector<std::uint8_t> rows;
      for (int y = 1; y < 4; ++y)
        rows.insert(rows.end(), small.rgba.begin() + (y * 8 + 2) * 4,
                    small.rgba.begin() + (y * 8 + 8) * 4);
      EXPECT_EQ(cow->rgba, rows) << c.name;
      continue;
    }
    EXPECT_FALSE(cow) << c.name;
    // A bad rectangle makes the index unusable; a bad sheet fails its load.
    bool sheetRefused = std::string(c.name).starts_with("sheet");
    EXPECT_NE((sheetRefused ? why : sheets.problem()).find(c.why), std::string::npos)
        << c.name << ": " << sheets.problem() << " / " << why;
    SheetsAhead ahead(content, {"art/sheet-0.png"});
    auto taken = ahead.take();
    EXPECT_EQ(taken.size(), sheetRefused ? 0u : 1u) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, GameArt, ::testing::ValuesIn(gameScenes()),
                         [](const auto& info) { return info.param; });

// Every label text of every scene has a shipped font with all its characters
// (the CJK/Cyrillic font is cut to the scenes' characters by the build).
TEST(LabelFonts, EveryLabelTextOfTheScenesHasAFontWithAllItsCharacters) {
  std::set<std::string> texts;
  for (auto& scene : gameScenes()) strings(sceneFile(scene), "text", false, texts);
  ASSERT_FALSE(texts.empty());
  OffscreenTarget target(64, 64);
  AssetSource content(PB_CONTENT_DIR);
  Trace trace;
  Log log(trace);
  log.setQuiet(true);
  SdlTextureCache cache(target.renderer(), content, log);
  for (auto& text : texts) {
    std::string plain = stripMarkup(text);
    FontKind font = cache.fontFor(plain);
    EXPECT_EQ(cache.charactersMissing(plain, font), 0)
        << "\"" << plain << "\" in the " << (font == FontKind::Cjk ? "CJK" : "rounded") << " font";
  }
}

// The label font tool cuts the CJK font to the scenes' characters; a text
// takes the font that has all its characters.
TEST_F(BakeTool, TheLabelFontHoldsTheScenesCharactersAndTextsPickFontsByThem) {
  write("c/scenes/Parents.json", R"({"objects": [{"name": "a", "components": [
    {"kind": "UILabel", "text": "Родители"}, {"kind": "UILabel", "text": "保护者 2"}]}]})");
  fs::create_directories(dir / "c" / "fonts");
  fs::copy_file(fs::path(PB_CONTENT_DIR) / "fonts" / "ComicNeue-Bold.otf",
                dir / "c" / "fonts" / "ComicNeue-Bold.otf");
  std::string cmd = std::string(PB_PYTHON) + " " + PB_LABEL_FONT_TOOL + " --content " +
                    (dir / "c").string() + " --source " + PB_CJK_FONT + " >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_LT(fs::file_size(dir / "c" / "fonts" / "LabelsCjk.otf"), 100000u);

  OffscreenTarget target(64, 64);
  AssetSource content((dir / "c").string());
  Trace trace;
  Log log(trace);
  log.setQuiet(true);
  SdlTextureCache cache(target.renderer(), content, log);
  struct Case {
    const char* text;
    FontKind font;
  };
  for (auto [text, font] :
       {Case{"Parents", FontKind::Rounded}, Case{"Café crème", FontKind::Rounded},
        Case{"Eltern – „Spiel“", FontKind::Rounded}, Case{"Родители", FontKind::Cjk},
        Case{"保护者 2", FontKind::Cjk}, Case{"Род 2", FontKind::Cjk}})
    EXPECT_EQ(cache.fontFor(text), font) << text;
  EXPECT_EQ(cache.charactersMissing("Родители", FontKind::Cjk), 0);
  EXPECT_EQ(cache.charactersMissing("Родители", FontKind::Rounded), 8);
  // Characters no scene uses are not in the cut font.
  EXPECT_EQ(cache.charactersMissing("Жук", FontKind::Cjk), 3);
}

}  // namespace
}  // namespace pb::test
