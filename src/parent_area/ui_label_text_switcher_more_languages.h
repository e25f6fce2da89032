#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/services/app_services.h"

namespace pb {

class UILabel;

// A label in seven languages: when it starts it shows the text of the
// system language (English for every language without one of its own), and
// hides its object unless its font suits the language. Labels drawn with the
// Unicode font are for Chinese, Japanese and Russian, the others for every
// other language, so a text for all languages is a pair of twin labels.
class UILabelTextSwitcherMoreLanguages : public Component {
 public:
  bool UnicodeBitMapFont = false;
  std::string DEText;
  std::string ENText;
  std::string RUText;
  std::string SPText;
  std::string FRText;
  std::string JapanText;
  std::string ChinaText;

  // The text this label shows for a system language.
  const std::string& textFor(SystemLanguage language) const;
  // Whether a label with the Unicode font is the one shown for it.
  static bool needsUnicodeFont(SystemLanguage language);

  void start() override;

 private:
  UILabel* myLabel = nullptr;
};

}  // namespace pb
