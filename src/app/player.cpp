#include "app/player.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>

#include "app/browser_loop.h"
#include "app/frame_step.h"
#include "app/headless_loop.h"
#include "app/player_options.h"
#include "app/scene_dump.h"
#include "app/scripted_input.h"
#include "app/window_loop.h"
#include "platform/core/engine.h"
#include "platform/services/day_clock.h"
#include "platform/services/locale_source.h"
#include "platform/services/sdl/sdl_platform.h"

namespace pb {
namespace {

// The content root: the one installed next to the binary
// (<prefix>/bin/picturebook and <prefix>/share/picturebook/content), else,
// for a developer's build, the one in its build folder.
std::filesystem::path findContent(const PlayerOptions& o, HostSystem& host) {
  if (!o.content.empty()) return std::filesystem::absolute(o.content);
  if (auto base = host.programFolder(); !base.empty()) {
    std::filesystem::path installed = base / ".." / "share" / "picturebook" / "content";
    if (AssetSource(installed.string()).exists(SceneLibrary::kSceneManifest))
      return std::filesystem::weakly_canonical(installed);
  }
  return PB_CONTENT_DIR;
}

std::filesystem::path findPrefs(const PlayerOptions& o, HostSystem& host) {
  if (o.prefs) return *o.prefs;
  return host.prefsFolder();
}

// A scene that cannot be played: logged, and in a window also shown in a
// message box, since nobody reads standard error on a tablet.
void reportSceneError(const PlayerOptions& o, HostSystem& host, const std::string& text) {
  std::cerr << "picturebook: " << text << "\n";
  if (!o.headless) host.showError("Picture Book", text);
}

// A headless run speaks English unless told otherwise, whatever the machine's
// locale: its pictures and dumps repeat on any machine.
const LocaleSource& localeFor(const PlayerOptions& o) {
  static const SdlLocaleSource system;
  static const FixedLocale english;
  if (o.headless) return english;
  return system;
}

class Player {
 public:
  Player(PlayerOptions o, const PlayerHooks& hooks)
      : opt_(std::move(o)), hooks_(hooks), started_(std::chrono::steady_clock::now()) {}

  int run() {
    if (!opt_.input.empty()) script_ = ScriptedInput::fromFile(opt_.input);
    if (opt_.headless && !opt_.frames && script_.lastFrame() >= kMostFramesUnasked)
      throw InputError(opt_.input.string() + ": frame " + std::to_string(script_.lastFrame()) +
                       " is past the " + std::to_string(kMostFramesUnasked) +
                       " frames a run plays without --frames; give --frames " +
                       std::to_string(script_.lastFrame() + 1) + " to play it");
    // A replayed recording takes the seed, screen size, start time and
    // language it was made with; a session being recorded gets a seed and a
    // start time of its own, written down so that the replay repeats it.
    if (!opt_.seed) opt_.seed = script_.seed();
    if (!opt_.language) opt_.language = script_.language();
    if (auto size = script_.screenSize()) {
      opt_.width = size->x;
      opt_.height = size->y;
    }
    if (!opt_.now && script_.startTime()) {
      opt_.now = parseDateTime(*script_.startTime());
      if (!opt_.now)
        throw InputError(opt_.input.string() + ": 'now " + *script_.startTime() +
                         "' is not a date-time such as 2026-12-24 18:00:00");
    }
    if (!opt_.record.empty()) {
      if (!opt_.seed) opt_.seed = std::random_device{}();
      if (!opt_.now) opt_.now = systemLocalTime();
    }
    EngineConfig cfg;
    cfg.contentDir = findContent(opt_, host_);
    cfg.prefsDir = findPrefs(opt_, host_);
    cfg.platform = opt_.platform;
    cfg.logSink = &logSink_;
    if (!opt_.promoEndpoint.empty()) cfg.promoEndpoint = opt_.promoEndpoint;
    cfg.language = opt_.language ? *opt_.language : systemLanguageName(localeFor(opt_));
    // Headless runs repeat exactly, and so does any run given a seed; a child
    // playing gets fresh chances. The gate's digits are fresh at every launch
    // unless a seed is given.
    if (opt_.seed) {
      cfg.seed = *opt_.seed;
      cfg.generatorSeed = *opt_.seed;
    } else if (!opt_.headless) {
      cfg.seed = std::random_device{}();
    }
    engine_ = std::make_unique<Engine>(cfg);
    if (opt_.now) engine_->service<DayClock>().set(*opt_.now);
    if (opt_.trace)
      engine_->trace().setSink([](const std::string& line) { std::cerr << line << '\n'; });
    engine_->input().screenWidth = opt_.width;
    engine_->input().screenHeight = opt_.height;
    if (!engine_->scenes().find(opt_.scene)) {
      reportSceneError(opt_, host_, engine_->scenes().missingMessage(opt_.scene));
      return 1;
    }
    engine_->loadSceneNow(opt_.scene);
    step_ = std::make_unique<FrameStep>(*engine_, script_, opt_.screenshots, hooks_.afterFrame);
    int code = opt_.headless ? runHeadless(*engine_, *step_, script_, opt_) : runWindow();
    if (!screenshotsReached()) code = 1;
    if (!writeDump()) code = 1;
    return code;
  }

 private:
#if defined(__EMSCRIPTEN__)
  // In a browser the page runs the frames after main has returned; the page
  // learns of the game's end from Module.onGameEnded.
  int runWindow() {
    auto window = std::make_unique<WindowSession>(*engine_, *step_, opt_, started_);
    if (!window->open(steady_.now())) return 1;
    openUrlsInTheSystem();
    runBrowserLoop(std::move(window), steady_, [](const std::string& why) {
      if (!why.empty()) std::cerr << "picturebook: " << why << "\n";
      EM_ASM(
          {
            if (Module.onGameEnded) Module.onGameEnded(UTF8ToString($0));
          },
          why.c_str());
    });
    return 0;
  }
  SteadyWindowClock steady_;
#else
  int runWindow() {
    WindowSession window(*engine_, *step_, opt_, started_);
    SteadyWindowClock steady;
    WindowClock& clock = hooks_.clock ? *hooks_.clock : steady;
    if (!window.open(clock.now())) return 1;
    openUrlsInTheSystem();
    runWindowLoop(window, clock, hooks_.beforeEvents);
    return window.result();
  }
#endif

  // In a window store pages and links open in the system's browser or store.
  void openUrlsInTheSystem() {
    engine_->app().setUrlOpener([this](const std::string& url) { host_.openUrl(url); });
  }

  // A screenshot of a frame the run never reached is an error, not silence.
  bool screenshotsReached() const {
    bool ok = true;
    long last = static_cast<long>(engine_->clock().frame);
    for (auto& s : opt_.screenshots)
      if (s.frame > last) {
        std::cerr << "picturebook: no screenshot " << s.file.string() << ": frame " << s.frame
                  << " was never reached (the run ended at frame " << last << ")\n";
        ok = false;
      }
    return ok;
  }

  // False, with a message, when the dump did not reach the file in full (a
  // full device shows only when the data is flushed).
  bool writeDump() {
    if (opt_.dumpScene.empty()) return true;
    std::ofstream out(opt_.dumpScene);
    out << dumpScene(*engine_) << '\n';
    out.flush();
    out.close();
    if (out.fail()) {
      std::cerr << "picturebook: cannot write " << opt_.dumpScene.string() << ": "
                << std::strerror(errno) << "\n";
      return false;
    }
    return true;
  }

  PlayerOptions opt_;
  PlayerHooks hooks_;
  std::chrono::steady_clock::time_point started_;
  SdlHostSystem host_;
  SdlLogSink logSink_;
  std::unique_ptr<Engine> engine_;
  ScriptedInput script_;
  std::unique_ptr<FrameStep> step_;
};

}  // namespace

int runPlayer(const std::vector<std::string>& args, const PlayerHooks& hooks) {
  PlayerOptions options;
  try {
    options = parsePlayerOptions(args);
  } catch (const UsageError& e) {
    std::cerr << "picturebook: " << e.what() << "\n";
    return 2;
  }
  if (options.help) {
    std::cout << playerHelp();
    return 0;
  }
  try {
    auto player = std::make_unique<Player>(options, hooks);
    int code = player->run();
#if defined(__EMSCRIPTEN__)
    // A page's window runs on after main has returned; its player stays with it.
    if (!options.headless && code == 0) player.release();
#endif
    return code;
  } catch (const SceneError& e) {
    SdlHostSystem host;
    reportSceneError(options, host, e.what());
  } catch (const InputError& e) {
    std::cerr << "picturebook: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace pb
