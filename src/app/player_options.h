#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/app_services.h"
#include "platform/services/date_time.h"

namespace pb {

// A command line the player cannot run; the message says what is wrong.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Screenshot {
  std::filesystem::path file;
  long frame = 0;
};

// Everything the player's command line can set.
struct PlayerOptions {
  std::string scene = "mainmenu";
  std::filesystem::path content;  // empty: the installed or source content folder
  bool headless = false;
  std::optional<long> frames;     // stop after this many frames
  bool noQuit = false;            // headless: the game's quit does not end the run
  std::optional<double> fixedDt;  // seconds per frame; headless default 1/60
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::filesystem::path input;   // scripted input file
  std::filesystem::path record;  // window session written as scripted input
  std::vector<Screenshot> screenshots;
  std::filesystem::path dumpScene;
  std::optional<std::filesystem::path> prefs;
  PlatformKind platform = PlatformKind::Other;
  std::optional<std::string> language;  // a name of the platform's language list
  std::optional<std::uint32_t> seed;    // of every random draw, for a run that repeats
  std::optional<DateTime> now;          // local date-time the game starts at; empty: the machine's
  std::string promoEndpoint;            // empty: the build's
  bool trace = false;
  bool help = false;
};

// Throws UsageError for an unknown option or a bad value.
PlayerOptions parsePlayerOptions(const std::vector<std::string>& args);
std::string playerHelp();

}  // namespace pb
