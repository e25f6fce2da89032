#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pb {

enum class LogLevel { Info, Error };

// Where the platform log's lines go: the system's log on a device or in a
// window (services/sdl/), standard error, or memory for a test.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(LogLevel level, std::string_view text) = 0;
};

// Lines on standard error as "INFO: <text>" and "ERROR: <text>", the way a
// desktop's console shows the system log.
class ConsoleLogSink : public LogSink {
 public:
  void write(LogLevel level, std::string_view text) override;
};

// Lines kept in memory, in order.
class MemoryLogSink : public LogSink {
 public:
  void write(LogLevel level, std::string_view text) override {
    lines.emplace_back(level, std::string(text));
  }
  std::vector<std::pair<LogLevel, std::string>> lines;
};

}  // namespace pb
