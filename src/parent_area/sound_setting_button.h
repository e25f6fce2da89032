#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace pb {

// A switch of the settings dialog: Toggle turns the game's sound (or, with
// `voice`, its spoken lines) off or on again, for every sound source at once
// and for later launches; the icon shows which.
class SoundSettingButton : public Component {
 public:
  bool voice = false;      // switches the voice rather than the sound
  ObjectRef icon;          // the object whose UISprite shows the state
  std::string OnPicture;   // picture while on
  std::string OffPicture;  // picture while off

  void Toggle();
  bool isOn() const;

  void onEnable() override { show(); }

 private:
  void show();
};

}  // namespace pb
