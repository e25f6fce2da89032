/*
 * Picks one of seven texts by system language, once, in start(), and switches the object on or off
 * depending on whether its font suits that language.
 */
#include "parent_area/ui_label_text_switcher_more_languages.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/ui/ui_label.h"

namespace pb {

PB_COMPONENT(UILabelTextSwitcherMoreLanguages) {
  using L = UILabelTextSwitcherMoreLanguages;
  c.field("UnicodeBitMapFont", &L::UnicodeBitMapFont)
      .field("DEText", &L::DEText)
      .field("ENText", &L::ENText)
      .field("RUText", &L::RUText)
      .field("SPText", &L::SPText)
      .field("FRText", &L::FRText)
      .field("JapanText", &L::JapanText)
      .field("ChinaText", &L::ChinaText);
}

const std::string& UILabelTextSwitcherMoreLanguages::textFor(SystemLanguage language) const {
  switch (language) {
    case SystemLanguage::Chinese:
      return ChinaText;
    case SystemLanguage::French:
      return FRText;
    case SystemLanguage::German:
      return DEText;
    case SystemLanguage::Japanese:
      return JapanText;
    case SystemLanguage::Russian:
      return RUText;
    case SystemLanguage::Spanish:
      return SPText;
    // Every language without a case, English included, lands here.
    default:
      return ENText;
  }
}

bool UILabelTextSwitcherMoreLanguages::needsUnicodeFont(SystemLanguage language) {
  return language == SystemLanguage::Chinese || language == SystemLanguage::Japanese ||
         language == SystemLanguage::Russian;
}

void UILabelTextSwitcherMoreLanguages::start() {
  myLabel = gameObject().get<UILabel>();
  SystemLanguage language = engine().app().language();
  // Active when both sides agree, whether both true or both false. For Russian the twin with
  // UnicodeBitMapFont set stays and the other is hidden; for French it is the reverse.
  gameObject().setActive(needsUnicodeFont(language) == UnicodeBitMapFont);
  // The text is set on a hidden twin as well.
  if (myLabel) myLabel->text = textFor(language);
}

}  // namespace pb
