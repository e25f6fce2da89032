#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pb {

// Where the system language comes from: the device's preferences on a device
// or in a window (services/sdl/), a fixed list in tests and headless runs.
class LocaleSource {
 public:
  virtual ~LocaleSource() = default;
  // The user's locales, most wanted first, as codes such as "de" or "pt_BR".
  virtual std::vector<std::string> preferredLocales() const = 0;
};

class FixedLocale : public LocaleSource {
 public:
  explicit FixedLocale(std::vector<std::string> locales = {"en"}) : locales_(std::move(locales)) {}
  std::vector<std::string> preferredLocales() const override { return locales_; }

 private:
  std::vector<std::string> locales_;
};

// The English name of the first preferred locale's language; "English" when
// there is none or the game does not know it.
std::string systemLanguageName(const LocaleSource& locales);

}  // namespace pb
