#include "app/player.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <set>

#include "app/app_lifecycle.h"
#include "app/drawable_pixels.h"
#include "app/input_recorder.h"
#include "app/player_options.h"
#include "app/scene_dump.h"
#include "app/scripted_input.h"
#include "app/window_renderer.h"
#include "platform/assets/picture_sheets.h"
#include "platform/assets/picture_worker.h"
#include "platform/assets/sheets_ahead.h"
#include "platform/audio/audio_mixer.h"
#include "platform/engine.h"
#include "platform/input_state.h"
#include "platform/net/http_client.h"
#include "platform/render/offscreen_target.h"
#include "platform/render/png_file.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture_cache.h"
#include "platform/services/day_clock.h"

namespace pb {
namespace {

constexpr long kHeadlessDefaultFrames = 600;
// While a window records, a frame waits this long at most for the web
// answers and pictures it asked for; what has not come by then fails, in
// the recording and in its replay.
constexpr double kRecordedWaitSeconds = 1.0 / 60.0;
constexpr const char* kIconPicture = "🐤";
constexpr double kLongestFrame = 0.1;  // seconds; longer real frames are clamped
// Seconds a window at rest sleeps at most: an idle game wakes this often.
constexpr double kLongestRest = 0.5;

// The content root: the one installed next to the binary
// (<prefix>/bin/picturebook and <prefix>/share/picturebook/content), else,
// for a developer's build, the source tree's.
std::filesystem::path findContent(const PlayerOptions& o) {
  if (!o.content.empty()) return std::filesystem::absolute(o.content);
  if (char* base = SDL_GetBasePath()) {
    std::filesystem::path installed =
        std::filesystem::path(base) / ".." / "share" / "picturebook" / "content";
    SDL_free(base);
    if (AssetSource(installed.string()).exists(SceneLibrary::kSceneManifest))
      return std::filesystem::weakly_canonical(installed);
  }
  return PB_SOURCE_CONTENT_DIR;
}

std::filesystem::path findPrefs(const PlayerOptions& o) {
  if (o.prefs) return *o.prefs;
  if (char* p = SDL_GetPrefPath("picturebook", "picturebook")) {
    std::filesystem::path path(p);
    SDL_free(p);
    return path;
  }
  return {};
}

// A scene that cannot be played: logged, and in a window also shown in a
// message box, since nobody reads standard error on a tablet.
void reportSceneError(const PlayerOptions& o, const std::string& text) {
  std::cerr << "picturebook: " << text << "\n";
  if (!o.headless)
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Picture Book", text.c_str(), nullptr);
}

// Mouse and touch-screen fingers of a window, turned into tracker fingers.
// The mouse is finger 0; touch-screen fingers follow from 1.
// With a recorder, each finger event is also written down under `frame`.
class WindowInput {
 public:
  explicit WindowInput(TouchTracker& t) : touches_(t) {}
  void record(InputRecorder* recorder) { recorder_ = recorder; }
  void handle(const SDL_Event& e, int w, int h, long frame) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          down(frame, 0, {float(e.button.x), float(e.button.y)});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
          move(frame, 0, {float(e.motion.x), float(e.motion.y)});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) up(frame, 0);
        break;
      case SDL_FINGERDOWN:
        down(frame, finger(e.tfinger.fingerId), {e.tfinger.x * w, e.tfinger.y * h});
        break;
      case SDL_FINGERMOTION:
        move(frame, finger(e.tfinger.fingerId), {e.tfinger.x * w, e.tfinger.y * h});
        break;
      case SDL_FINGERUP:
        up(frame, finger(e.tfinger.fingerId));
        break;
      default:
        break;
    }
  }

 private:
  int finger(SDL_FingerID id) {
    auto it = std::find(ids_.begin(), ids_.end(), id);
    if (it != ids_.end()) return int(it - ids_.begin()) + 1;
    ids_.push_back(id);
    return int(ids_.size());
  }
  void down(long frame, int f, glm::vec2 p) {
    touches_.down(f, p);
    if (recorder_) recorder_->down(frame, f, p);
  }
  void move(long frame, int f, glm::vec2 p) {
    touches_.move(f, p);
    if (recorder_) recorder_->move(frame, f, p);
  }
  void up(long frame, int f) {
    touches_.up(f);
    if (recorder_) recorder_->up(frame, f);
  }

  TouchTracker& touches_;
  InputRecorder* recorder_ = nullptr;
  std::vector<SDL_FingerID> ids_;
};

// The back key (Escape, or the Android back button) from key events. A press
// whose down and up both come between two frames still reads as held in the
// next frame; a key really held stays held.
class BackKey {
 public:
  void handle(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
    SDL_Scancode code = e.key.keysym.scancode;
    if (code != SDL_SCANCODE_ESCAPE && code != SDL_SCANCODE_AC_BACK) return;
    held_ = e.type == SDL_KEYDOWN;
    if (held_) pressed_ = true;
  }
  // Whether the key counts as held in the frame about to run.
  bool frame() {
    bool down = held_ || pressed_;
    pressed_ = false;
    return down;
  }

 private:
  bool held_ = false;
  bool pressed_ = false;  // went down since the last frame
};

class Player {
 public:
  Player(PlayerOptions o, const PlayerHooks& hooks)
      : opt_(std::move(o)), hooks_(hooks), started_(std::chrono::steady_clock::now()) {}

  int run() {
    if (!opt_.input.empty()) script_ = ScriptedInput::fromFile(opt_.input);
    // A replayed recording takes the seed, screen size and start time it was
    // made with; a session being recorded gets a seed and a start time of its
    // own, written down so that the replay repeats it.
    if (!opt_.seed) opt_.seed = script_.seed();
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
    cfg.contentDir = findContent(opt_);
    cfg.prefsDir = findPrefs(opt_);
    cfg.platform = opt_.platform;
    cfg.language = opt_.language ? *opt_.language : systemLanguageName();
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
      reportSceneError(opt_, engine_->scenes().missingMessage(opt_.scene));
      return 1;
    }
    engine_->loadSceneNow(opt_.scene);
    int code = opt_.headless ? runHeadless() : runWindow();
    if (!screenshotsReached()) code = 1;
    if (!writeDump()) code = 1;
    return code;
  }

 private:
  // The number of the frame that runs next.
  long nextFrame() const { return static_cast<long>(engine_->clock().frame) + (stepped_ ? 1 : 0); }

  // One frame: scripted and live input, then the engine's frame.
  void frame(double dt, bool keyBack) {
    bool back = script_.apply(nextFrame(), touches_, *engine_) || keyBack;
    engine_->input().touches = touches_.frame();
    engine_->input().backKeyDown = back;
    engine_->step(dt);
    stepped_ = true;
    if (hooks_.afterFrame) hooks_.afterFrame(*engine_);
  }

  bool finished() const {
    return engine_->app().quitRequested() ||
           (opt_.frames && static_cast<long>(engine_->clock().frame) + 1 >= *opt_.frames);
  }

  long lastScreenshotFrame() const {
    long last = -1;
    for (auto& s : opt_.screenshots) last = std::max(last, s.frame);
    return last;
  }

  // Writes the screenshots asked for the frame just run; false if one failed.
  template <class Save>
  bool takeScreenshots(Save save) {
    bool ok = true;
    long n = static_cast<long>(engine_->clock().frame);
    for (auto& s : opt_.screenshots) {
      if (s.frame != n) continue;
      if (!save(s.file)) {
        std::cerr << "picturebook: cannot write " << s.file.string() << ": " << SDL_GetError()
                  << "\n";
        ok = false;
      }
    }
    return ok;
  }

  int runHeadless() {
    double dt = opt_.fixedDt.value_or(1.0 / 60.0);
    // A scripted run sees every web answer and every picture decoded in the
    // frame after it was asked; a recording is replayed with the wait it
    // was recorded with.
    double wait = script_.lastTimedFrame() >= 0 ? kRecordedWaitSeconds
                                                : std::numeric_limits<double>::infinity();
    engine_->service<HttpClient>().setWaitEachPoll(true, wait);
    engine_->service<PictureWorker>().setWaitEachPoll(true, wait);
    long frames = opt_.frames.value_or(
        std::max({kHeadlessDefaultFrames, script_.lastFrame() + 1, lastScreenshotFrame() + 1}));
    // Frames are only drawn when a screenshot wants them, into an offscreen
    // picture the size of the screen.
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<Renderer> drawer;
    if (!opt_.screenshots.empty()) {
      target = std::make_unique<OffscreenTarget>(opt_.width, opt_.height);
      drawer = std::make_unique<Renderer>(*engine_, target->renderer());
    }
    bool ok = true;
    // A recording ends with its last timed frame.
    if (!opt_.frames && script_.lastTimedFrame() >= 0) frames = script_.lastTimedFrame() + 1;
    for (long i = 0; i < frames; ++i) {
      frame(script_.frameTime(nextFrame()).value_or(dt), false);
      if (drawer && lastScreenshotFrame() >= static_cast<long>(engine_->clock().frame)) {
        ok = takeScreenshots([&](const std::filesystem::path& file) {
               drawer->draw(true);
               return target->savePng(file);
             }) &&
             ok;
      }
      if (engine_->app().quitRequested()) break;
    }
    if (!ok) return 1;
    if (int failed = engine_->componentFailures()) {
      std::cerr << "picturebook: " << failed
                << (failed == 1 ? " component was" : " components were")
                << " switched off by an error (see the log)\n";
      return 3;
    }
    return 0;
  }

  static bool saveWindowPng(SDL_Renderer* r, const std::filesystem::path& file) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = s &&
              SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
              writePng(s, file);
    if (s) SDL_FreeSurface(s);
    return ok;
  }

  // The window's icon: the title's chick, from the baked art.
  void setWindowIcon(SDL_Window* window) {
    PictureSheets sheets(engine_->assets());
    if (SDL_Surface* icon = sheets.load(kIconPicture)) {
      SDL_SetWindowIcon(window, icon);
      SDL_FreeSurface(icon);
    }
  }

  // SDL's video. On X11 SDL opens an input method for typing text, which
  // reads and parses the locale's whole compose table (thousands of lines, a
  // good part of the start-up); the game has no text to type, so that input
  // method gets an empty table. Only while SDL starts: programs started later
  // (the browser for a link) see the environment as it was.
  static bool startVideo() {
#if defined(__linux__) && !defined(__ANDROID__)
    bool composeSet = std::getenv("XCOMPOSEFILE") != nullptr;
    if (!composeSet) setenv("XCOMPOSEFILE", "/dev/null", 0);
    bool ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!composeSet) unsetenv("XCOMPOSEFILE");
    return ok;
#else
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
#endif
  }

  // The art sheets holding what the scene's sprites show.
  std::vector<std::string> firstSheets() {
    PictureSheets index(engine_->assets());
    std::set<std::string> sheets;
    for (auto& o : engine_->objects()) {
      if (!o->activeInHierarchy()) continue;
      for (auto& c : o->components())
        if (auto* sprite = dynamic_cast<const SpriteRenderer*>(c.get()))
          if (auto* place = index.find(sprite->shownPicture())) sheets.insert(place->sheet);
    }
    return {sheets.begin(), sheets.end()};
  }

  int runWindow() {
    // The first frame's art sheets decode while SDL opens the window.
    auto sheetsAhead = std::make_unique<SheetsAhead>(engine_->assets(), firstSheets());
    // Landscape only, the Android back button as a key event instead of
    // ending the app, no screen saver while playing.
    setPlatformHints();
    if (!startVideo()) {
      std::cerr << "picturebook: cannot open a window: " << SDL_GetError() << "\n";
      return 1;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = createWindowRenderer(
        [&] {
          return SDL_CreateWindow("Picture Book", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  opt_.width, opt_.height, flags);
        },
        window);
    if (!window) {
      std::cerr << "picturebook: cannot open a window: " << SDL_GetError() << "\n";
      SDL_Quit();
      return 1;
    }
    if (!renderer) {
      std::cerr << "picturebook: cannot draw in the window: " << SDL_GetError() << "\n";
      SDL_DestroyWindow(window);
      SDL_Quit();
      return 1;
    }
    setWindowIcon(window);
    auto drawer = std::make_unique<Renderer>(*engine_, renderer);
    for (auto& [sheet, surface] : sheetsAhead->take())
      drawer->textures().addDecodedSheet(sheet, surface);
    sheetsAhead.reset();
    AppLifecycle life(*engine_);
    bool fullscreen = opt_.fullscreen;
    bool mustDraw = true;
    bool ok = true;
    engine_->app().setUrlOpener([](const std::string& url) { SDL_OpenURL(url.c_str()); });
    WindowInput input(touches_);
    BackKey backKey;
    int startW = 0, startH = 0;
    SDL_GetRendererOutputSize(renderer, &startW, &startH);
    engine_->input().screenWidth = startW;
    engine_->input().screenHeight = startH;
    glm::ivec2 recordedSize(startW, startH);
    std::unique_ptr<InputRecorder> recorder;
    if (!opt_.record.empty()) {
      recorder = std::make_unique<InputRecorder>(opt_.record, *opt_.seed, recordedSize,
                                                 formatDateTime(*opt_.now), opt_.scene);
      input.record(recorder.get());
      // As in the replay, each web answer is seen in the frame after it was
      // asked, or fails if it has not come within about a frame.
      engine_->service<HttpClient>().setWaitEachPoll(true, kRecordedWaitSeconds);
      engine_->service<PictureWorker>().setWaitEachPoll(true, kRecordedWaitSeconds);
    }
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    auto last = Clock::now();
    bool running = true;
    bool minimised = false;
    bool presented = false;
    bool firstFrame = true;
    bool startedLater = false;
    engine_->service<HttpClient>().hold(true);
    // Frames in a row that asked for no next frame; from two on the game
    // rests (what reacts to another's change has had its frame) and the loop
    // sleeps until the next due change or input.
    int restful = 0;
    double rest = 0.0;  // seconds from the last frame to its next due change
    auto handle = [&](const SDL_Event& e) {
      life.handle(e);
      if (e.type == SDL_QUIT) running = false;
      if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised = true;
        if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
          minimised = false;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED)
          mustDraw = true;
      }
      if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
        drawer->deviceReset();
        mustDraw = true;
      }
      if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11) {
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      }
      // Layout, touches and drawing all in drawable pixels, which on a
      // high-density screen are more than the window's points.
      int w = 0, h = 0, pw = 0, ph = 0;
      SDL_GetWindowSize(window, &w, &h);
      SDL_GetRendererOutputSize(renderer, &pw, &ph);
      engine_->input().screenWidth = pw;
      engine_->input().screenHeight = ph;
      if (recorder && recordedSize != glm::ivec2(pw, ph)) {
        recordedSize = {pw, ph};
        recorder->size(nextFrame(), recordedSize);
      }
      input.handle(toDrawablePixels(e, w, h, pw, ph), pw, ph, nextFrame());
      backKey.handle(e);
    };
    while (running) {
      if (hooks_.beforeEvents) hooks_.beforeEvents(nextFrame());
      // Wait for input, or until the next frame is due: at the frame rate
      // while anything moves, at the next due change when the game rests,
      // and never sooner than a frame's time after the last frame.
      int fps =
          std::max(1, engine_->app().targetFrameRate > 0 ? engine_->app().targetFrameRate : 60);
      auto after = [&](double s) {
        return last + std::chrono::duration_cast<Clock::duration>(Seconds(s));
      };
      // The first frame runs at once.
      auto earliest = firstFrame ? last : after(1.0 / fps);
      // A fixed frame time (repeatable runs) keeps game time in step with the
      // clock only at the frame rate, so such a run never rests.
      bool rests = restful >= 2 && !mustDraw && !opt_.fixedDt;
      auto due = rests ? after(std::clamp(rest, 1.0 / fps, kLongestRest)) : earliest;
      bool input = false;
      for (;;) {
        auto until = input ? earliest : due;
        auto now = Clock::now();
        if (!minimised && !life.inBackground() && now >= until) break;
        bool away = minimised || life.inBackground();
        int ms = away ? 200 : int(std::ceil(Seconds(until - now).count() * 1000.0));
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, std::max(1, ms))) {
          if (away) break;
          continue;
        }
        input = true;
        handle(e);
        while (!minimised && SDL_PollEvent(&e)) handle(e);
        if (minimised || life.inBackground() || !running) break;
      }
      // In the background no frame runs and nothing is drawn.
      if (life.inBackground()) {
        last = Clock::now();
        continue;
      }
      if (life.takeRedraw()) mustDraw = true;
      auto now = Clock::now();
      // After a rest nothing was moving, so all of it is game time (timers
      // stay true); while things move a long frame is clamped.
      double longest = restful >= 2 ? kLongestRest + kLongestFrame : kLongestFrame;
      // The first frame did not wait, and counts as one frame's time.
      double dt = opt_.fixedDt.value_or(
          firstFrame ? 1.0 / fps : std::min(Seconds(now - last).count(), longest));
      firstFrame = false;
      last = now;
      const bool back = backKey.frame();
      if (recorder) {
        if (back) recorder->back(nextFrame());
        recorder->frameTime(nextFrame(), dt);
      }
      frame(dt, back);
      rest = engine_->nextChangeIn();
      restful = rest > 0.0 ? restful + 1 : 0;
      if (finished()) running = false;
      // A frame that would look like the last one is not drawn again.
      if (!minimised) {
        bool shot = lastScreenshotFrame() >= static_cast<long>(engine_->clock().frame);
        if (drawer->draw(mustDraw || shot)) {
          if (shot)
            ok = takeScreenshots(
                     [&](const std::filesystem::path& f) { return saveWindowPng(renderer, f); }) &&
                 ok;
          SDL_RenderPresent(renderer);
          if (!presented) {
            presented = true;
            // Start-up can be timed from outside by this line.
            long ms = std::lround(std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - started_)
                                      .count());
            engine_->trace().event("first-frame",
                                   rendererName(renderer) + " " + std::to_string(ms) + "ms");
          }
        }
        mustDraw = false;
      }
      // What the first picture does not need waits until it shows: the
      // sound device (opening one can take a while) and the web requests
      // the first frame asked for (with the web client's libraries). The
      // sound of a tap, which comes in a later frame, plays.
      if (!startedLater) {
        startedLater = true;
        engine_->service<AudioMixer>().open();
        engine_->service<HttpClient>().hold(false);
      }
    }
    drawer.reset();
    engine_->service<AudioMixer>().close();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return ok ? 0 : 1;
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
    // Texts that are not valid UTF-8 (a scene file's name) are written with
    // replacement characters rather than stopping the dump.
    out << dumpScene(*engine_).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
        << '\n';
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
  std::unique_ptr<Engine> engine_;
  ScriptedInput script_;
  TouchTracker touches_;
  bool stepped_ = false;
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
    return Player(options, hooks).run();
  } catch (const SceneError& e) {
    reportSceneError(options, e.what());
  } catch (const InputError& e) {
    std::cerr << "picturebook: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace pb
