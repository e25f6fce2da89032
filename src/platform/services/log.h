#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/services/log_sink.h"

namespace pb {

// Engine events, one line each: "trace <frame> <event> <details>". Off unless
// a sink is set (the player's --trace, or a test collecting lines).
class Trace {
 public:
  using Sink = std::function<void(const std::string& line)>;
  void setSink(Sink sink) { sink_ = std::move(sink); }
  bool on() const { return static_cast<bool>(sink_); }
  void setFrame(unsigned long long frame) { frame_ = frame; }
  void event(std::string_view event, std::string_view details);

 private:
  Sink sink_;
  unsigned long long frame_ = 0;
};

// The platform log: single lines at the plain or the error level. Lines go to
// the sink (not owned; none: standard error, see ConsoleLogSink) unless quiet
// and, when tracing, to the trace as "log info|error <text>".
class Log {
 public:
  explicit Log(Trace& trace, LogSink* sink = nullptr) : trace_(trace), sink_(sink) {}
  void info(std::string_view text);
  void error(std::string_view text);
  void setQuiet(bool quiet) { quiet_ = quiet; }
  void setSink(LogSink* sink) { sink_ = sink; }

 private:
  void write(LogLevel level, std::string_view text);

  Trace& trace_;
  LogSink* sink_;
  bool quiet_ = false;
};

}  // namespace pb
