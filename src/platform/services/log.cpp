#include "platform/services/log.h"

#include <SDL_log.h>

namespace pb {

void Trace::event(std::string_view event, std::string_view details) {
  if (!sink_) return;
  std::string line = "trace " + std::to_string(frame_) + " ";
  line += event;
  if (!details.empty()) {
    line += ' ';
    line += details;
  }
  sink_(line);
}

void Log::info(std::string_view text) {
  if (!quiet_) SDL_Log("%.*s", static_cast<int>(text.size()), text.data());
  trace_.event("log", "info " + std::string(text));
}

void Log::error(std::string_view text) {
  if (!quiet_)
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%.*s", static_cast<int>(text.size()), text.data());
  trace_.event("log", "error " + std::string(text));
}

}  // namespace pb
