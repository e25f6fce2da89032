// Labels in seven languages and the platform's language list.
#include <gtest/gtest.h>

#include "parent_area/ui_label_text_switcher_more_languages.h"
#include "platform/services/app_services.h"
#include "platform/ui/ui_label.h"
#include "scene_fixture.h"

namespace pb::test {
namespace {

// Plain and Unicode carry the same seven texts and differ only in UnicodeBitMapFont, so whichever
// is shown was chosen by that flag alone. NoLabel has a switcher but no UILabel and no texts.
const char* kTwins = R"({"objects": [
  {"name": "Plain", "components": [{"kind": "UILabel"}, {"kind": "UILabelTextSwitcherMoreLanguages",
    "DEText": "de", "ENText": "en", "RUText": "ru", "SPText": "es", "FRText": "fr",
    "JapanText": "ja", "ChinaText": "zh"}]},
  {"name": "Unicode", "components": [{"kind": "UILabel"}, {"kind": "UILabelTextSwitcherMoreLanguages",
    "UnicodeBitMapFont": true,
    "DEText": "de", "ENText": "en", "RUText": "ru", "SPText": "es", "FRText": "fr",
    "JapanText": "ja", "ChinaText": "zh"}]},
  {"name": "NoLabel", "components": [{"kind": "UILabelTextSwitcherMoreLanguages", "UnicodeBitMapFont": true}]}]})";

// Exactly one twin may show per language: Chinese, Japanese and Russian show Unicode, the rest
// Plain. Languages without a text of their own fall back to English, even ChineseSimplified (40),
// although Chinese (6) gets "zh".
TEST(LocalisedLabel, PicksTextAndTwinByTheSystemLanguage) {
  struct Case {
    const char* language;
    int number;  // in the platform's list
    const char* text;
    bool unicodeShown;
  } cases[] = {
      {"Chinese", 6, "zh", true},
      {"French", 14, "fr", false},
      {"German", 15, "de", false},
      {"Japanese", 22, "ja", true},
      {"Russian", 30, "ru", true},
      {"Spanish", 34, "es", false},
      {"English", 10, "en", false},
      {"Portuguese", 28, "en", false},
      {"ChineseSimplified", 40, "en", false},
      {"ChineseTraditional", 41, "en", false},
      {"Unknown", 42, "en", false},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.language);
    // Comparing with a literal number catches a reordered or renumbered enum, which a comparison
    // by name would miss.
    ASSERT_EQ(parseLanguage(c.language), SystemLanguage(c.number));
    TestScene s;
    // The language is set before the scene loads, and each case gets a fresh scene, so no earlier
    // choice carries over.
    s.engine().app().systemLanguage = c.language;
    s.loadJson(kTwins);
    s.frame();
    EXPECT_EQ(s.object("Unicode").activeOwn(), c.unicodeShown);
    EXPECT_EQ(s.object("Plain").activeOwn(), !c.unicodeShown);
    EXPECT_EQ(s.component<UILabel>("Unicode").text, c.text) << "the hidden twin is set too";
    EXPECT_EQ(s.component<UILabel>("Plain").text, c.text);
    // Visibility must follow the language even with no label to write to.
    EXPECT_EQ(s.object("NoLabel").activeOwn(), c.unicodeShown);
  }
}

TEST(LocalisedLabel, LocalesMapOntoTheLanguageList) {
  struct Case {
    const char* locale;
    SystemLanguage language;
  } cases[] = {
      {"de_AT", SystemLanguage::German},     {"ja", SystemLanguage::Japanese},
      {"zh_CN", SystemLanguage::Chinese},    {"zh-Hant", SystemLanguage::Chinese},
      {"pt_BR", SystemLanguage::Portuguese}, {"ru", SystemLanguage::Russian},
      {"xx", SystemLanguage::Unknown},
  };
  // Goes through the name and back: "zh-Hant" must come out as plain Chinese, the entry that has a
  // text. "xx" yields a name that parses as Unknown, whereas an unlisted name such as "Klingon"
  // parses to nothing.
  for (auto c : cases)
    EXPECT_EQ(parseLanguage(languageNameForLocale(c.locale)), c.language) << c.locale;
  EXPECT_EQ(parseLanguage("japanese"), SystemLanguage::Japanese);
  EXPECT_FALSE(parseLanguage("Klingon"));
  EXPECT_STREQ(languageName(SystemLanguage::ChineseSimplified), "ChineseSimplified");
}

}  // namespace
}  // namespace pb::test
