#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pb {

class Log;
class Trace;

enum class PlatformKind { Android, IPhone, Other };
const char* platformName(PlatformKind kind);
// "android", "iphone" or "other" (any letter case); false for anything else.
bool parsePlatform(std::string_view text, PlatformKind& out);

// The platform's fixed list of system languages. The numbers belong to the
// list (scenes and stored values may hold them), so new values only go at
// the end.
enum class SystemLanguage {
  Afrikaans = 0,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English = 10,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian = 20,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian = 30,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified = 40,
  ChineseTraditional,
  Unknown
};
// The language's English name as it stands in the list ("German", "ChineseSimplified").
const char* languageName(SystemLanguage language);
// The language of such a name, in any letter case; empty for a name not in the list.
std::optional<SystemLanguage> parseLanguage(std::string_view name);
// The seven languages the game's labels and spoken names come in, as folder
// names: "en", "de", "fr", "es", "ru", "ja", "zh". The plain Chinese value is
// "zh"; every value without a language of its own (the simplified and
// traditional Chinese values too) is "en", exactly as labels pick their text.
const char* spokenLanguage(SystemLanguage language);

// What the game asks of the application around it.
class AppServices {
 public:
  AppServices(Trace& trace, Log& log) : trace_(trace), log_(log) {}

  // Asks the application to end after the current frame.
  void quit();
  bool quitRequested() const { return quit_; }
  // Takes the request back: the application goes on (a run that must play
  // all its frames); the next quit() is traced again.
  void withdrawQuit() { quit_ = false; }
  // Opens a store page or web address. Only "market:", "http:" and "https:"
  // addresses are opened (links may come from the network); anything else is
  // refused with an error line in the log. The player installs the opener
  // (the system's browser or store in a window, nothing when headless).
  void openUrl(std::string_view url);
  void setUrlOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }

  PlatformKind platform = PlatformKind::Other;
  std::string systemLanguage = "English";  // English name of the device's language
  // systemLanguage as a value of the list; Unknown for a name not in it.
  SystemLanguage language() const {
    return parseLanguage(systemLanguage).value_or(SystemLanguage::Unknown);
  }
  int targetFrameRate = 60;  // frames per second the driver aims for
  float timeScale = 1.0f;

 private:
  Trace& trace_;
  Log& log_;
  std::function<void(const std::string&)> opener_;
  bool quit_ = false;
};

// True for the addresses openUrl opens: a "market:", "http:" or "https:"
// scheme, in any letter case.
bool isOpenableUrl(std::string_view url);

// The English name of the language of a locale code such as "de" or "pt_BR";
// "Unknown" when the code is not one the game knows. Every Chinese locale is
// "Chinese", the list's plain Chinese value.
std::string languageNameForLocale(std::string_view code);

}  // namespace pb
