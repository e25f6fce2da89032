// Every translated label of the main menu fits the room its panel leaves it,
// in each of the seven languages, measured with the font the label is drawn
// in at its own size.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/assets/asset_source.h"
#include "platform/render/sdl/offscreen_target.h"
#include "platform/render/sdl/sdl_texture_cache.h"
#include "platform/services/log.h"
#include "platform/ui/markup.h"

namespace pb {
namespace {

using json = nlohmann::json;

// Widths in interface units (a label of font size s measures as text at s
// pixels): what lies between the label and the edges, buttons and pictures
// beside it, less a margin.
const std::map<std::string, int> kRoom = {
    {"GUI/Settings/Title", 720},        // the 760-wide panel
    {"GUI/Settings/Sound/Label", 470},  // left-aligned at -110, to the panel's right edge
    {"GUI/Settings/Voice/Label", 470},
    {"GUI/Settings/Rate/Label",
     410},  // centred at 25, between the star (to -190) and the bar (to 280)
    {"GUI/RateApp/Title", 720},
    {"GUI/RateApp/RateNow/Label", 480},  // the 520-wide button
    {"GUI/MoreApps/Title", 720},
    {"GUI/MoreApps/Soon", 720},
    {"GUI/Gate/Ask", 540},  // centred at -20, between the panel's edge and the close button
    {"NewGame/Button/Label",
     118},  // the round button of radius 75, where it is 46 below the middle
    {"NewGame/Dialog/Download/Label",
     170},                         // centred at 30, between the arrow (to -60) and the edge
    {"NewGame/Dialog/Line", 600},  // the 640-wide panel
};

std::string roomOf(std::string path) {
  // A label's twin in the CJK/Cyrillic font has the same room.
  if (auto at = path.rfind("Unicode"); at != std::string::npos && at + 7 == path.size())
    path.erase(at);
  return path;
}

void labels(const json& o, const std::string& parent, std::map<std::string, json>& out) {
  const std::string path =
      parent.empty() ? o.value("name", "") : parent + "/" + o.value("name", "");
  json label, texts;
  for (const auto& c : o.value("components", json::array())) {
    if (c.value("kind", "") == "UILabel") label = c;
    if (c.value("kind", "") == "UILabelTextSwitcherMoreLanguages") texts = c;
  }
  if (!texts.is_null()) out[path] = {{"label", label}, {"texts", texts}};
  for (const auto& child : o.value("children", json::array())) labels(child, path, out);
}

TEST(LabelFit, EveryTranslatedLabelOfTheMenuFitsItsPanelInEveryLanguage) {
  std::ifstream in(std::string(PB_CONTENT_DIR) + "/scenes/MainMenu.json");
  const json menu = json::parse(in);
  std::map<std::string, json> found;
  for (const auto& o : menu["objects"]) labels(o, "", found);
  ASSERT_GE(found.size(), kRoom.size());

  OffscreenTarget target(64, 64);
  AssetSource content(PB_CONTENT_DIR);
  Trace trace;
  Log log(trace);
  log.setQuiet(true);
  SdlTextureCache cache(target.renderer(), content, log);
  for (const auto& [path, l] : found) {
    auto room = kRoom.find(roomOf(path));
    ASSERT_NE(room, kRoom.end()) << path << ": a translated label with no room measured for it";
    const int size = l["label"].value("fontSize", 32);
    const bool unicode = l["texts"].value("UnicodeBitMapFont", false);
    // A twin is shown only for the languages of its font.
    const std::vector<const char*> fields =
        unicode ? std::vector<const char*>{"RUText", "JapanText", "ChinaText"}
                : std::vector<const char*>{"ENText", "DEText", "FRText", "SPText"};
    for (const char* field : fields) {
      const std::string text = stripMarkup(l["texts"].value(field, ""));
      EXPECT_FALSE(text.empty()) << path << " " << field;
      const int width = cache.measure(text, cache.fontFor(text), size).first;
      EXPECT_LE(width, room->second) << path << " " << field << ": \"" << text << "\"";
    }
  }
}

}  // namespace
}  // namespace pb
