// What a hostile banner server costs the main menu, against a server of its
// own on loopback:
//   - the longest frame while the banner picture is a 4 MiB progressive JPEG
//     of as many tiny scans as fit (frames run as in the window: nothing
//     waits for the network);
//   - the same with a 2048 x 2048 PNG;
//   - the preferences store and the peak memory after a minute of game time
//     of answers with an interval of 0, a new game name in every answer and
//     a picture of 4 MB each (frames wait for each answer, as a scripted run
//     does).
//   build/bench/banner_bench
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/assets/picture_codec.h"
#include "platform/core/engine.h"
#if __has_include("platform/net/picture_worker.h")
#include "platform/net/picture_worker.h"
#define PB_PICTURE_WORKER 1
#endif
#include "platform/net/http_client.h"
#include "platform/services/day_clock.h"
#include "progressive_jpeg.h"
#include "promo/more_game_holder.h"
#include "temp_dir.h"

namespace pb {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A grey progressive JPEG of w x h pixels of as many tiny scans as fit in
// `bytes`.
std::string hostileJpeg(int w, int h, std::size_t bytes) {
  const std::vector<std::uint8_t> jpeg = test::ProgressiveJpeg(w, h).within(bytes);
  return std::string(jpeg.begin(), jpeg.end());
}

// A 2048 x 2048 PNG of stripes (small as a file, large as pixels).
std::string largePng() {
  Image img;
  img.width = img.height = 2048;
  img.rgba.resize(std::size_t(2048) * 2048 * 4);
  for (std::size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = std::uint8_t(i * 31 / 7);
  auto png = encodePng(img);
  return std::string(png.begin(), png.end());
}

// A PNG of noise just under 4 MB.
std::string noisePng() {
  Image img;
  img.width = img.height = 1000;
  img.rgba.resize(1000 * 1000 * 4);
  std::mt19937 rng(7);
  for (auto& v : img.rgba) v = std::uint8_t(rng());
  auto png = encodePng(img);
  return std::string(png.begin(), png.end());
}

class HostileServer {
 public:
  HostileServer()
      : jpeg_(hostileJpeg(2048, 2048, 4u << 20)), png_(noisePng()), large_(largePng()) {
    server_.Get("/large.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(large_, "image/png");
    });
    server_.Get("/large.html", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("1,Large," + url("/large.png") + ",2048,2048,g,a,0", "text/plain");
    });
    server_.Get("/hostile.jpg", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(jpeg_, "image/jpeg");
    });
    server_.Get("/noise.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(png_, "image/png");
    });
    server_.Get("/jpeg.html", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("1,Hostile," + url("/hostile.jpg") + ",2048,2048,g,a,0", "text/plain");
    });
    server_.Get("/names.html", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("1,Game" + std::to_string(++names_) + "," + url("/noise.png") +
                          ",1000,1000,g,a,0",
                      "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~HostileServer() {
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::size_t jpegBytes() const { return jpeg_.size(); }

 private:
  std::string jpeg_, png_, large_;
  std::atomic<int> names_{0};
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

std::string menuWith(const std::string& bannerUrl) {
  return R"({"objects": [{"name": "Promo", "components": [{"kind": "MoreGameHolder",
      "BannerUrl": ")" +
         bannerUrl + R"(", "NewGameDownloadButton": "Promo/Button",
      "NewGameDownloadDialog": "Promo/Dialog", "NewGameBanner": "Promo/Dialog/Banner"}],
    "children": [{"name": "Button"}, {"name": "Dialog", "active": false, "children": [
      {"name": "Banner", "components": [{"kind": "UITexture"}]}]}]}]})";
}

std::uintmax_t folderBytes(const fs::path& dir) {
  std::uintmax_t total = 0;
  for (auto& f : fs::directory_iterator(dir))
    if (f.is_regular_file()) total += f.file_size();
  return total;
}

long peakKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The longest frame while the banner's settings come from `answer` and its
// picture from `picture` (frames as in the window).
double longestFrame(HostileServer& server, const std::string& answer, const std::string& picture) {
  test::TempDir tmp("pb-banner-bench");
  const fs::path prefs = tmp / "prefs";
  double longest = 0.0;
  {
    EngineConfig c = EngineConfig::quiet();
    c.prefsDir = prefs;
    Engine engine(c);
    bool pictureDone = false;
    engine.trace().setSink([&](const std::string& line) {
      if (line.find("http-done " + server.url(picture)) != std::string::npos) pictureDone = true;
    });
    engine.service<HttpClient>().setWaitEachPoll(false);
    engine.loadSceneText(menuWith(server.url(answer)), "menu");
    int after = 0;
    auto began = Clock::now();
    // Until two seconds of frames after the download (the picture is
    // looked at every half second), at most five minutes.
    while (after < 120 && Clock::now() - began < std::chrono::minutes(5)) {
      auto t = Clock::now();
      engine.step(1.0 / 60.0);
      longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t).count());
      if (pictureDone) ++after;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return longest;
}

void BM_LongestFrameWithALargePng(benchmark::State& state) {
  HostileServer server;
  for (auto _ : state)
    state.counters["longest_frame_ms"] = longestFrame(server, "/large.html", "/large.png") * 1e3;
}
BENCHMARK(BM_LongestFrameWithALargePng)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LongestFrameWithAHostilePicture(benchmark::State& state) {
  HostileServer server;
  for (auto _ : state) {
    state.counters["longest_frame_ms"] = longestFrame(server, "/jpeg.html", "/hostile.jpg") * 1e3;
    state.counters["picture_bytes"] = double(server.jpegBytes());
  }
}
BENCHMARK(BM_LongestFrameWithAHostilePicture)->Iterations(1)->Unit(benchmark::kSecond);

void BM_StoreAfterAMinuteOfHostileAnswers(benchmark::State& state) {
  HostileServer server;
  for (auto _ : state) {
    test::TempDir tmp("pb-banner-bench");
    const fs::path prefs = tmp / "prefs";
    {
      EngineConfig c = EngineConfig::quiet();
      c.prefsDir = prefs;
      Engine engine(c);
      int fetches = 0;
      engine.trace().setSink([&](const std::string& line) {
        if (line.find("http GET " + server.url("/names.html")) != std::string::npos) ++fetches;
      });
      engine.service<DayClock>().set(*DateTime::from(2026, 12, 24, 18, 0, 0));
      engine.service<HttpClient>().setWaitEachPoll(true);
#ifdef PB_PICTURE_WORKER
      engine.service<PictureWorker>().setWaitEachPoll(true);
#endif
      engine.loadSceneText(menuWith(server.url("/names.html")), "menu");
      for (int frame = 0; frame < 60 * 60; ++frame) engine.step(1.0 / 60.0);
      state.counters["fetches"] = fetches;
      state.counters["picture_w"] =
          engine.findPath("Promo")->get<MoreGameHolder>()->picture().width;
    }
    state.counters["store_MB"] = double(folderBytes(prefs)) / 1e6;
    state.counters["peak_MB"] = double(peakKb()) / 1e3;
  }
}
BENCHMARK(BM_StoreAfterAMinuteOfHostileAnswers)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pb

BENCHMARK_MAIN();
