/*
 * Turns the command line into a PlayerOptions and holds the help text that describes it. One pass
 * over the words fills the options, and each value is checked as it is read. Rules that involve
 * two options wait until the pass is over, since options may come in any order. Every refusal is a
 * UsageError, which runPlayer prints before it returns 2, so no engine exists yet when a command
 * line is turned down.
 */
#include "app/player_options.h"

#include "app/headless_loop.h"
#include "app/scripted_input.h"
#include "platform/services/number_chars.h"

#include "platform/core/engine.h"

namespace pb {
namespace {

// Reads the whole text as a T, whose type also sets the range: as a std::uint32_t, 4294967295 is
// read and 4294967296 is refused. The option's name is used for the message only.
template <class T>
T number(const std::string& option, const std::string& text) {
  T value{};
  auto [end, ec] = numberFromChars(text.data(), text.data() + text.size(), value);
  // A conversion may stop early without an error: for "12x" it reads 12 and leaves end at the x.
  // Comparing end with the end of the text refuses such values.
  if (ec != std::errc() || end != text.data() + text.size())
    throw UsageError(option + ": '" + text + "' is not a number");
  return value;
}

}  // namespace

std::string playerHelp() {
  // The raw text is broken off twice to insert the frame limit and the build's promo address, so
  // both follow the code. The last piece therefore begins with the bracket that closes "(default:
  // ". Inside a piece, a closing bracket directly followed by a double quote would end the
  // literal.
  return R"(usage: picturebook [options]

  --scene NAME             start scene (default mainmenu)
  --content DIR            content folder (default: the game's content/)
  --headless               draw offscreen, no window, no audio device
  --frames N               stop after N frames; without it a headless run plays
                           600 frames, or as many as its --input and screenshots
                           need (a recording: to its last timed frame), at most
                           )" + std::to_string(kMostFramesUnasked) + R"( (further on needs --frames)
  --no-quit                headless: the game's own end (the back key or the exit
                           in the main menu) does not end the run; the menu stays
                           and the run plays on to its last frame (scripts/soak)
  --fixed-dt S             fixed frame time in seconds (headless default 1/60)
  --size WxH               screen size in pixels, 16 to 8192 a side (default 1280x720)
  --fullscreen             open the window fullscreen (F11 switches)
  --input FILE             scripted input, one event per line:
                             <frame> down|move <finger> <x> <y>
                             <frame> up <finger>
                             <frame> back
                             <frame> tap <x> <y>
                             <frame> tap <object path>
                             <frame> dt <seconds>      (that frame's time step,
                                                        above 0, at most 1)
                             <frame> size <w>x<h>      (screen size from then on,
                                                        at most 8192 a side)
                             <frame> late web <url>    (a recording's: the request
                                                        failed as too late)
                           pixels, origin top left; '#' starts a comment; a
                           recording's header lines: seed <n>, size <w>x<h>,
                           now <Y-M-D h:m:s>, language <name>, used unless the
                           command line gives --seed, --now or --language
                           (its size always)
  --record FILE            in the window: write the session as scripted input,
                           line by line, with each frame's time step, the seed,
                           the screen size, the start time and the language;
                           replay it with
                           --headless --input FILE
  --screenshot FILE@FRAME  write that frame as PNG (repeatable)
  --dump-scene FILE        at exit, write the scene's objects as JSON
  --prefs DIR              preferences folder (default: the user's data folder)
  --platform KIND          android, iphone or other (default other)
  --language NAME          system language the game sees (e.g. German, Japanese,
                           ChineseSimplified; default: the system's own in the
                           window, English headless, a recording's when replayed)
  --seed N                 seed every random draw (the parental gate's digits too),
                           so a run repeats; default: fresh digits every launch
  --now "Y-M-D h:m:s"      local date-time the game starts at, e.g. "2026-12-24 18:00:00"
                           (default the machine's clock)
  --promo-endpoint URL     the promo server, no trailing slash (default: )" +
         EngineConfig::buildPromoEndpoint() + R"()
  --trace                  engine events on standard error, one per line
  --help                   this text
)";
}

PlayerOptions parsePlayerOptions(const std::vector<std::string>& args) {
  PlayerOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the word after the option and moves i onto it, so that the loop does not read it as an
    // option. Call it once per option: a second call would take one more word. The word is taken
    // as it stands, even if it starts with dashes. The reference points into args, so it stays
    // valid after the branch.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad option elsewhere on the line is still an error and
      // the help is not shown.
      o.help = true;
    } else if (a == "--scene") {
      o.scene = value();
    } else if (a == "--content") {
      o.content = value();
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames") {
      o.frames = number<long>(a, value());
      if (*o.frames < 1) throw UsageError("--frames must be at least 1");
    } else if (a == "--fixed-dt") {
      o.fixedDt = number<double>(a, value());
      // Written as a negated comparison so that NaN, for which every comparison is false, is
      // refused too.
      if (!(*o.fixedDt > 0.0) || *o.fixedDt > 1.0)
        throw UsageError("--fixed-dt must be above 0 and at most 1 second");
    } else if (a == "--size") {
      const std::string& v = value();
      // Splits at the first x: 1280x720 gives 1280 and 720, while 1280x720x2 leaves "720x2" for
      // the height, which number() refuses.
      auto x = v.find('x');
      if (x == std::string::npos) throw UsageError("--size: expected WxH, got '" + v + "'");
      o.width = number<int>(a, v.substr(0, x));
      o.height = number<int>(a, v.substr(x + 1));
      if (o.width < kMinScreenSide || o.height < kMinScreenSide || o.width > kMaxScreenSide ||
          o.height > kMaxScreenSide)
        throw UsageError("--size: " + v + " is out of range (" + std::to_string(kMinScreenSide) +
                         " to " +
                         std::to_string(kMaxScreenSide) + " pixels a side)");
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--input") {
      o.input = value();
    } else if (a == "--record") {
      o.record = value();
    } else if (a == "--screenshot") {
      const std::string& v = value();
      auto at = v.rfind('@');
      if (at == std::string::npos || at == 0)
        throw UsageError("--screenshot: expected FILE@FRAME, got '" + v + "'");
      o.screenshots.push_back({v.substr(0, at), number<long>(a, v.substr(at + 1))});
      if (o.screenshots.back().frame < 0)
        throw UsageError("--screenshot: the frame must be 0 or more, got '" + v + "'");
    } else if (a == "--dump-scene") {
      o.dumpScene = value();
    } else if (a == "--prefs") {
      o.prefs = std::filesystem::path(value());
    } else if (a == "--platform") {
      const std::string& v = value();
      if (!parsePlatform(v, o.platform))
        throw UsageError("--platform: expected android, iphone or other, got '" + v + "'");
    } else if (a == "--language") {
      const std::string& v = value();
      auto language = parseLanguage(v);
      // Unknown is a value of the language list but no language a player can ask for, so it is
      // refused like a name that is not found.
      if (!language || *language == SystemLanguage::Unknown)
        throw UsageError("--language: '" + v + "' is not a language name (e.g. English, German)");
      // Keeps the list's own spelling of the name rather than the text that was typed.
      o.language = languageName(*language);
    } else if (a == "--seed") {
      o.seed = number<std::uint32_t>(a, value());
    } else if (a == "--now") {
      const std::string& v = value();
      // Parsed here so that a bad date ends the run with code 2; the date in a script's header is
      // checked when the script is read.
      o.now = parseDateTime(v);
      if (!o.now)
        throw UsageError("--now: expected a date-time such as \"2026-12-24 18:00:00\", got '" + v +
                         "'");
    } else if (a == "--promo-endpoint") {
      // Trailing slashes go before the address is checked, so a bare scheme loses its own slashes
      // too and is then refused.
      o.promoEndpoint = value();
      while (!o.promoEndpoint.empty() && o.promoEndpoint.back() == '/') o.promoEndpoint.pop_back();
      // rfind from position 0 can match only at the start, which makes this a test for the prefix.
      if (o.promoEndpoint.rfind("http://", 0) != 0 && o.promoEndpoint.rfind("https://", 0) != 0)
        throw UsageError("--promo-endpoint: expected an http or https address, got '" +
                         o.promoEndpoint + "'");
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--no-quit") {
      o.noQuit = true;
    } else {
      throw UsageError("unknown option '" + a + "' (see --help)");
    }
  }
  // Frames count from 0, so a run of 1000000 frames ends with frame 999999, and a screenshot of
  // frame 1000000 needs --frames 1000001. When --frames is given, a screenshot beyond it passes
  // here; the player reports it after the run and returns 1.
  if (o.headless && !o.frames)
    for (auto& s : o.screenshots)
      if (s.frame >= kMostFramesUnasked)
        throw UsageError("--screenshot: frame " + std::to_string(s.frame) + " is past the " +
                         std::to_string(kMostFramesUnasked) +
                         " frames a run plays without --frames; give --frames " +
                         std::to_string(s.frame + 1) + " to reach it");
  if (o.headless && !o.record.empty())
    throw UsageError("--record writes a window session; it does not go with --headless");
  // Checked after the loop, so --no-quit may stand before --headless.
  if (o.noQuit && !o.headless)
    throw UsageError("--no-quit is for headless runs; a window ends when the game ends");
  return o;
}

}  // namespace pb
