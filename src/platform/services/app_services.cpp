/*
 * Translates platforms and languages between enum values, names and codes, and handles requests to
 * quit or to open an address. quit sets a flag and openUrl filters by scheme before calling the
 * opener, both leaving an event in the trace. Names, codes and schemes are matched without regard
 * to letter case. The system language is found by taking the first preferred locale through
 * languageNameForLocale, with English as the fallback.
 */
#include "platform/services/app_services.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

#include "platform/services/locale_source.h"
#include "platform/services/log.h"

namespace pb {

const char* platformName(PlatformKind kind) {
  switch (kind) {
    case PlatformKind::Android:
      return "android";
    case PlatformKind::IPhone:
      return "iphone";
    case PlatformKind::Other:
      return "other";
  }
  // Reached only by a value outside the listed ones, such as a cast integer.
  return "other";
}

// Compares with the words platformName gives, so the two stay in step: "Android" is accepted as
// "android". `out` is left untouched when nothing matches.
bool parsePlatform(std::string_view text, PlatformKind& out) {
  std::string t(text);
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  for (auto k : {PlatformKind::Android, PlatformKind::IPhone, PlatformKind::Other}) {
    if (t == platformName(k)) {
      out = k;
      return true;
    }
  }
  return false;
}

void AppServices::quit() {
  // Only the first call is traced; later ones change nothing.
  if (!quit_) trace_.event("quit", "");
  quit_ = true;
}

// The scheme is whatever stands before the first colon. "HTTPS:" passes after lower-casing, while
// "file:" and a text without a colon are refused.
bool isOpenableUrl(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return scheme == "market" || scheme == "http" || scheme == "https";
}

void AppServices::openUrl(std::string_view url) {
  if (!isOpenableUrl(url)) {
    log_.error("not opening '" + std::string(url) +
               "': only market:, http: and https: addresses are opened");
    return;
  }
  // Recorded whether or not an opener is set.
  trace_.event("open-url", url);
  if (opener_) opener_(std::string(url));
}

namespace {
// Indexed by the numeric value of SystemLanguage, so the order here must follow the enum; a new
// language goes at the same position in both.
constexpr const char* kLanguageNames[] = {"Afrikaans",
                                          "Arabic",
                                          "Basque",
                                          "Belarusian",
                                          "Bulgarian",
                                          "Catalan",
                                          "Chinese",
                                          "Czech",
                                          "Danish",
                                          "Dutch",
                                          "English",
                                          "Estonian",
                                          "Faroese",
                                          "Finnish",
                                          "French",
                                          "German",
                                          "Greek",
                                          "Hebrew",
                                          "Hungarian",
                                          "Icelandic",
                                          "Indonesian",
                                          "Italian",
                                          "Japanese",
                                          "Korean",
                                          "Latvian",
                                          "Lithuanian",
                                          "Norwegian",
                                          "Polish",
                                          "Portuguese",
                                          "Romanian",
                                          "Russian",
                                          "SerboCroatian",
                                          "Slovak",
                                          "Slovenian",
                                          "Spanish",
                                          "Swedish",
                                          "Thai",
                                          "Turkish",
                                          "Ukrainian",
                                          "Vietnamese",
                                          "ChineseSimplified",
                                          "ChineseTraditional",
                                          "Unknown"};
// Catches a missing or surplus name, but not two names in the wrong order. It also relies on
// Unknown being the last enum value.
static_assert(std::size(kLanguageNames) == int(SystemLanguage::Unknown) + 1);
}  // namespace

const char* spokenLanguage(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::Chinese:
      return "zh";
    case SystemLanguage::French:
      return "fr";
    case SystemLanguage::German:
      return "de";
    case SystemLanguage::Japanese:
      return "ja";
    case SystemLanguage::Russian:
      return "ru";
    case SystemLanguage::Spanish:
      return "es";
    // Languages without a case of their own, Unknown included, are given as English.
    default:
      return "en";
  }
}

const char* languageName(SystemLanguage language) {
  int i = int(language);
  // The range check comes before the index, so a value cast from -1 gives "Unknown" instead of
  // reading outside the table.
  return i >= 0 && i < int(std::size(kLanguageNames)) ? kLanguageNames[i] : "Unknown";
}

// The position in the table is the enum value: "german" matches entry 15 and gives German. The
// text "Unknown" is itself a valid name, whereas a name not in the table gives nullopt.
std::optional<SystemLanguage> parseLanguage(std::string_view name) {
  for (int i = 0; i < int(std::size(kLanguageNames)); ++i) {
    std::string_view n = kLanguageNames[i];
    // The sizes are compared first because std::equal reads as many characters from `name` as `n`
    // has.
    if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
        }))
      return SystemLanguage(i);
  }
  return std::nullopt;
}

std::string languageNameForLocale(std::string_view code) {
  // Several codes may lead to one name, as "nb" and "no" do, so the table cannot be reversed to a
  // single code. The names are spelled as in kLanguageNames, which lets parseLanguage read them
  // back.
  static const std::pair<const char*, const char*> names[] = {
      {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},    {"be", "Belarusian"},
      {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"zh", "Chinese"},   {"cs", "Czech"},
      {"da", "Danish"},        {"nl", "Dutch"},         {"en", "English"},   {"et", "Estonian"},
      {"fo", "Faroese"},       {"fi", "Finnish"},       {"fr", "French"},    {"de", "German"},
      {"el", "Greek"},         {"he", "Hebrew"},        {"hu", "Hungarian"}, {"is", "Icelandic"},
      {"id", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},  {"ko", "Korean"},
      {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"nb", "Norwegian"}, {"no", "Norwegian"},
      {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},  {"ru", "Russian"},
      {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"},    {"sl", "Slovenian"},
      {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},      {"tr", "Turkish"},
      {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
  };
  // Drops region, script and encoding: "pt_BR.UTF-8" becomes "pt". Without a separator the search
  // gives npos and the whole code is kept.
  std::string lang(code.substr(0, code.find_first_of("_-.")));
  std::transform(lang.begin(), lang.end(), lang.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  for (auto& [c, n] : names)
    if (lang == c) return n;
  return "Unknown";
}

// Only the first preferred locale counts. If its language is not in the table the answer is
// English, even when a later locale would have matched; an empty list gives English too.
std::string systemLanguageName(const LocaleSource& locales) {
  auto codes = locales.preferredLocales();
  if (codes.empty()) return "English";
  std::string name = languageNameForLocale(codes.front());
  return name == "Unknown" ? "English" : name;
}

}  // namespace pb
