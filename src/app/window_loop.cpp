#include "app/window_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/drawable_pixels.h"
#include "app/frame_step.h"
#include "app/input_recorder.h"
#include "app/player_options.h"
#include "app/window_renderer.h"
#include "platform/assets/picture_sheets.h"
#include "platform/assets/sheets_ahead.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/sdl/sdl_audio_device.h"
#include "platform/core/engine.h"
#include "platform/net/http_client.h"
#include "platform/net/picture_worker.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl/sdl_renderer.h"
#include "platform/render/sdl/surface_png.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture_cache.h"

namespace pb {
namespace {

constexpr const char* kIconPicture = "🐤";
// Seconds a window in the background or minimised waits for events between
// two looks at whether it is back.
constexpr double kAwayWait = 0.2;

#if defined(__linux__) && !defined(__ANDROID__)
// The session's message bus where a session without a bus address keeps it.
bool sessionBusInRuntimeDir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  std::error_code error;
  return std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error);
}
#endif

// SDL's video. On X11 SDL opens an input method for typing text, which
// reads and parses the locale's whole compose table (thousands of lines, a
// good part of the start-up); the game has no text to type, so that input
// method gets an empty table. Only while SDL starts: programs started later
// (the browser for a link) see the environment as it was.
//
// SDL also connects to the session's message bus (to keep the screen saver
// away). Where the session has none to give, the bus library would start
// one by forking the game and running a launcher, while the game's other
// threads (the art sheets decoding ahead) hold whatever locks they hold: a
// child forked from threads that waits on such a lock never gets to run the
// launcher, and SDL waits for it for ever. A bus started for the game alone
// would have nobody on it to listen anyway, so without one the game goes
// without.
bool startVideo() {
#if defined(__linux__) && !defined(__ANDROID__)
  bool composeSet = std::getenv("XCOMPOSEFILE") != nullptr;
  if (!composeSet) setenv("XCOMPOSEFILE", "/dev/null", 0);
  bool busSet = std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
  if (!busSet && !sessionBusInRuntimeDir()) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  bool ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (!composeSet) unsetenv("XCOMPOSEFILE");
  if (!busSet) unsetenv("DBUS_SESSION_BUS_ADDRESS");
  return ok;
#else
  return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
#endif
}

// Without a screen to show it on SDL falls back to drawing into memory, and
// the game would run unseen: only a driver asked for by name
// (SDL_VIDEODRIVER, as the tests do) may be one without a screen.
bool onADisplay() {
  if (const char* asked = std::getenv("SDL_VIDEODRIVER"); asked && *asked) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  for (const char* unseen : {"offscreen", "dummy", "evdev"})
    if (SDL_strcasecmp(driver, unseen) == 0) return false;
  return true;
}

std::string noDisplayMessage() {
  auto named = [](const char* variable) {
    const char* v = std::getenv(variable);
    return std::string(variable) +
           (v && *v ? "=" + std::string(v) + " did not answer" : " is not set");
  };
  return "picturebook: no display found (" + named("DISPLAY") + ", " + named("WAYLAND_DISPLAY") +
         "), so no window can open.\n"
         "  To run without a window:  picturebook --headless --frames 300 --screenshot "
         "menu.png@120\n"
         "    (from the source tree:  scripts/run --headless --frames 300 ...)\n"
         "  To play in a virtual display:  xvfb-run picturebook  (or xvfb-run scripts/run)\n";
}

bool saveWindowPng(SDL_Renderer* r, const std::filesystem::path& file) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  bool ok = s &&
            SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
            writeSurfacePng(s, file);
  if (s) SDL_FreeSurface(s);
  return ok;
}

// The art sheets holding what the scene's sprites show.
std::vector<std::string> firstSheets(Engine& engine) {
  PictureSheets index(engine.assets());
  std::set<std::string> sheets;
  for (auto& o : engine.objects()) {
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components())
      if (auto* sprite = dynamic_cast<const SpriteRenderer*>(c.get()))
        if (auto* place = index.find(sprite->shownPicture())) sheets.insert(place->sheet);
  }
  return {sheets.begin(), sheets.end()};
}

}  // namespace

WindowSession::WindowSession(Engine& engine, FrameStep& step, const PlayerOptions& opt,
                             std::chrono::steady_clock::time_point started)
    : engine_(engine),
      step_(step),
      opt_(opt),
      started_(started),
      life_(engine),
      input_(step.touches()),
      pacer_(opt.fixedDt),
      fullscreen_(opt.fullscreen) {}

WindowSession::~WindowSession() { close(); }

void WindowSession::close() {
  if (recorder_) engine_.service<HttpClient>().onLate({});
  drawer_.reset();
  engine_.service<AudioMixer>().close();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdlStarted_) SDL_Quit();
  sdlStarted_ = false;
}

// The window's icon: the title's chick, from the baked art.
void WindowSession::setIcon() {
  PictureSheets sheets(engine_.assets());
  if (std::optional<Image> icon = sheets.load(kIconPicture)) {
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width,
                                                            icon->height, 32, icon->width * 4,
                                                            SDL_PIXELFORMAT_RGBA32)) {
      SDL_SetWindowIcon(window_, s);
      SDL_FreeSurface(s);
    }
  }
}

bool WindowSession::open(double now) {
  // The first frame's art sheets decode while SDL opens the window.
  auto sheetsAhead = std::make_unique<SheetsAhead>(engine_.assets(), firstSheets(engine_));
  // Landscape only, the Android back button as a key event instead of
  // ending the app, no screen saver while playing.
  setPlatformHints();
  if (!startVideo()) {
    std::cerr << "picturebook: cannot open a window: " << SDL_GetError() << "\n";
    return false;
  }
  sdlStarted_ = true;
  if (!onADisplay()) {
    std::cerr << noDisplayMessage();
    return false;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opt_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  renderer_ = createWindowRenderer(
      [&] {
        return SDL_CreateWindow("Picture Book", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                opt_.width, opt_.height, flags);
      },
      window_);
  if (!window_) {
    std::cerr << "picturebook: cannot open a window: " << SDL_GetError() << "\n";
    return false;
  }
  if (!renderer_) {
    std::cerr << "picturebook: cannot draw in the window: " << SDL_GetError() << "\n";
    return false;
  }
  setIcon();
  drawer_ = std::make_unique<SdlRenderer>(engine_, renderer_);
  for (auto& [sheet, pixels] : sheetsAhead->take())
    drawer_->textures().addDecodedSheet(sheet, std::move(pixels));
  sheetsAhead.reset();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  engine_.input().screenWidth = w;
  engine_.input().screenHeight = h;
  recordedSize_ = {w, h};
  if (!opt_.record.empty()) {
    recorder_ = std::make_unique<InputRecorder>(opt_.record, *opt_.seed, recordedSize_,
                                                formatDateTime(*opt_.now),
                                                engine_.app().systemLanguage, opt_.scene);
    input_.record(recorder_.get());
    // As in the replay, each web answer is seen in the frame after it was
    // asked, or fails if it has not come within about a frame.
    engine_.service<HttpClient>().setWaitEachPoll(true, kRecordedWaitSeconds);
    engine_.service<HttpClient>().onLate([this](const std::string& url) {
      recorder_->lateWeb(static_cast<long>(engine_.clock().frame), url);
    });
    engine_.service<PictureWorker>().setWaitEachPoll(true, kRecordedWaitSeconds);
  }
  // Web requests wait until the first picture shows (see startLater).
  engine_.service<HttpClient>().hold(true);
  pacer_.hold(now);
  return true;
}

long WindowSession::nextFrame() const { return step_.nextFrame(); }

void WindowSession::setWake(std::function<void()> wake) {
  engine_.service<HttpClient>().setWake(std::move(wake));
}

bool WindowSession::away() const { return minimised_ || life_.inBackground(); }

void WindowSession::handle(const SDL_Event& e) {
  life_.handle(e);
  if (e.type == SDL_QUIT) running_ = false;
  if (e.type == SDL_WINDOWEVENT) {
    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = true;
    if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
      minimised_ = false;
    if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED)
      mustDraw_ = true;
  }
  if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
    drawer_->deviceReset();
    mustDraw_ = true;
  }
  if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11) {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  // Layout, touches and drawing all in drawable pixels, which on a
  // high-density screen are more than the window's points.
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  engine_.input().screenWidth = pw;
  engine_.input().screenHeight = ph;
  if (recorder_ && recordedSize_ != glm::ivec2(pw, ph)) {
    recordedSize_ = {pw, ph};
    recorder_->size(nextFrame(), recordedSize_);
  }
  input_.handle(toDrawablePixels(e, w, h, pw, ph), pw, ph, nextFrame());
  backKey_.handle(e);
}

namespace {
int frameRate(Engine& engine) {
  return std::max(1, engine.app().targetFrameRate > 0 ? engine.app().targetFrameRate : 60);
}
}  // namespace

double WindowSession::due(bool input) const {
  return pacer_.due(frameRate(engine_), mustDraw_, input);
}

void WindowSession::step(double now) {
  // In the background no frame runs and nothing is drawn.
  if (life_.inBackground()) {
    pacer_.hold(now);
    return;
  }
  if (life_.takeRedraw()) mustDraw_ = true;
  double dt = pacer_.start(now, frameRate(engine_));
  const bool back = backKey_.frame();
  if (recorder_) {
    if (back) recorder_->back(nextFrame());
    recorder_->frameTime(nextFrame(), dt);
  }
  step_.run(dt, back);
  pacer_.ran(engine_.nextChangeIn());
  if (step_.finished(opt_.frames)) running_ = false;
  if (!minimised_) draw();
  startLater();
}

// A frame that would look like the last one is not drawn again.
void WindowSession::draw() {
  bool shot = step_.wantsScreenshot();
  if (drawer_->draw(mustDraw_ || shot)) {
    if (shot)
      ok_ = step_.takeScreenshots([&](const std::filesystem::path& f) {
        return saveWindowPng(renderer_, f);
      }) && ok_;
    SDL_RenderPresent(renderer_);
    if (!presented_) {
      presented_ = true;
      // Start-up can be timed from outside by this line.
      long ms = std::lround(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_)
              .count());
      engine_.trace().event("first-frame",
                            rendererName(renderer_) + " " + std::to_string(ms) + "ms");
    }
  }
  mustDraw_ = false;
}

// What the first picture does not need waits until it shows: the sound
// device (opening one can take a while) and the web requests the first frame
// asked for (with the web client's libraries). The sound of a tap, which
// comes in a later frame, plays.
void WindowSession::startLater() {
  if (startedLater_) return;
  startedLater_ = true;
  auto& mixer = engine_.service<AudioMixer>();
  mixer.setDevice(std::make_unique<SdlAudioDevice>());
  mixer.open();
  engine_.service<HttpClient>().hold(false);
}

void runWindowLoop(WindowSession& window, WindowClock& clock,
                   const std::function<void(long)>& beforeEvents) {
  while (window.running()) {
    if (beforeEvents) beforeEvents(window.nextFrame());
    bool input = false;
    for (;;) {
      double now = clock.now();
      bool away = window.away();
      double until = window.due(input);
      SDL_Event e;
      if (!away && now >= until) {
        // A frame that is due still takes what came in meanwhile, so a game
        // that is always busy hears its touches and its quit at once.
        while (!window.minimised() && SDL_PollEvent(&e)) window.handle(e);
        break;
      }
      if (!clock.waitEvent(e, away ? now + kAwayWait : until)) {
        if (away) break;
        continue;
      }
      input = true;
      window.handle(e);
      while (!window.minimised() && SDL_PollEvent(&e)) window.handle(e);
      if (window.away() || !window.running()) break;
    }
    window.step(clock.now());
  }
}

double SteadyWindowClock::now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool SteadyWindowClock::waitEvent(SDL_Event& e, double until) {
  int ms = int(std::ceil((until - now()) * 1000.0));
  return SDL_WaitEventTimeout(&e, std::max(1, ms)) != 0;
}

}  // namespace pb
