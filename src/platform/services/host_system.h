#pragma once

#include <filesystem>
#include <string>

namespace pb {

// What the player asks of the system around the game beyond the engine: the
// program's and the user's folders, the system's browser or store, and a
// message box for a game that cannot start. The window's is in services/sdl/.
class HostSystem {
 public:
  virtual ~HostSystem() = default;
  // The folder holding the program; empty when unknown.
  virtual std::filesystem::path programFolder() = 0;
  // The user's folder for the game's preferences; empty when there is none.
  virtual std::filesystem::path prefsFolder() = 0;
  // Hands a store page or web address to the system.
  virtual void openUrl(const std::string& url) = 0;
  // Shows an error where someone looks (there is no console on a tablet).
  virtual void showError(const std::string& title, const std::string& text) = 0;
};

}  // namespace pb
