/*
 * Flips one of two flags in the engine's SoundSwitch service, picked by `voice`, and redraws the
 * icon from it; the component keeps no on/off state itself.
 */
#include "parent_area/sound_setting_button.h"

#include "platform/audio/sound_switch.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/ui/ui_sprite.h"

namespace pb {

PB_COMPONENT(SoundSettingButton) {
  c.field("voice", &SoundSettingButton::voice)
      .field("icon", &SoundSettingButton::icon)
      .field("OnPicture", &SoundSettingButton::OnPicture)
      .field("OffPicture", &SoundSettingButton::OffPicture)
      .op("Toggle", &SoundSettingButton::Toggle);
}

bool SoundSettingButton::isOn() const {
  auto& sw = engine().service<SoundSwitch>();
  return voice ? sw.voiceOn() : sw.soundOn();
}

void SoundSettingButton::Toggle() {
  auto& sw = engine().service<SoundSwitch>();
  if (voice)
    sw.setVoiceOn(!sw.voiceOn());
  else
    sw.setSoundOn(!sw.soundOn());
  // Must follow the flip, since show() reads the new state back through isOn(). Without an icon
  // the switch still works.
  show();
}

void SoundSettingButton::show() {
  if (!icon) return;
  if (auto* sprite = icon->get<UISprite>()) sprite->picture = isOn() ? OnPicture : OffPicture;
}

}  // namespace pb
