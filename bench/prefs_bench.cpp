// What a preference write costs a frame: against a free store, and against
// one another program holds a write lock on (the write must not wait for it).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "platform/services/log.h"
#include "platform/services/preferences.h"
#include "temp_dir.h"

namespace pb {
namespace {

void writes(benchmark::State& state, bool locked) {
  test::TempDir tmp("pb-prefs-bench");
  const std::filesystem::path dir = tmp / "prefs";
  Trace trace;
  Log log(trace);
  log.setQuiet(true);
  { Preferences(dir, log).setInt("BannerStatus", 1); }
  sqlite3* other = nullptr;
  if (locked) {
    sqlite3_open((dir / "preferences.sqlite").c_str(), &other);
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  }
  {
    Preferences prefs(dir, log);
    float x = 0;
    for (auto _ : state) prefs.setFloat("CameraXPos", x += 1.0f);
  }
  if (other) sqlite3_close(other);
}

void BM_PreferenceWrite(benchmark::State& state) { writes(state, false); }
BENCHMARK(BM_PreferenceWrite)->Unit(benchmark::kMicrosecond);

void BM_PreferenceWriteWhileLocked(benchmark::State& state) { writes(state, true); }
BENCHMARK(BM_PreferenceWriteWhileLocked)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pb

BENCHMARK_MAIN();
