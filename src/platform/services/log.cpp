/*
 * Builds trace lines and sends log lines to their sink, with standard error as the fallback.
 * Log::info and Log::error write the line first and then report the same text to the trace.
 */
#include "platform/services/log.h"

#include <cstdio>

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

void ConsoleLogSink::write(LogLevel level, std::string_view text) {
  std::fprintf(stderr, "%s: %.*s\n", level == LogLevel::Error ? "ERROR" : "INFO",
               static_cast<int>(text.size()), text.data());
}

void Log::write(LogLevel level, std::string_view text) {
  // Quiet stops only this output; the callers still send the line to the trace.
  if (quiet_) return;
  if (sink_) {
    sink_->write(level, text);
  } else {
    ConsoleLogSink console;
    console.write(level, text);
  }
}

void Log::info(std::string_view text) {
  write(LogLevel::Info, text);
  trace_.event("log", "info " + std::string(text));
}

void Log::error(std::string_view text) {
  write(LogLevel::Error, text);
  trace_.event("log", "error " + std::string(text));
}

}  // namespace pb
