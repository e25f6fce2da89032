#pragma once

#include "platform/services/host_system.h"
#include "platform/services/locale_source.h"
#include "platform/services/log_sink.h"

namespace pb {

// The services' back-ends on SDL, for a device or a window: SDL's log (the
// console on a desktop, the system log on Android), its preferred locales,
// its folders, URL opener and message box.
class SdlLogSink : public LogSink {
 public:
  void write(LogLevel level, std::string_view text) override;
};

class SdlLocaleSource : public LocaleSource {
 public:
  std::vector<std::string> preferredLocales() const override;
};

class SdlHostSystem : public HostSystem {
 public:
  std::filesystem::path programFolder() override;
  std::filesystem::path prefsFolder() override;
  void openUrl(const std::string& url) override;
  void showError(const std::string& title, const std::string& text) override;
};

}  // namespace pb
