/*
 * Loads both settings from the preferences at construction, a missing entry counting as on, and
 * writes each change back at once.
 */
#include "platform/audio/sound_switch.h"

#include "platform/audio/audio_mixer.h"
#include "platform/core/engine.h"
#include "platform/services/preferences.h"

namespace pb {

SoundSwitch::SoundSwitch(Engine& engine) : engine_(engine) {
  soundOn_ = engine_.prefs().getInt(kSoundOnKey, 1) != 0;
  voiceOn_ = engine_.prefs().getInt(kVoiceOnKey, 1) != 0;
}

void SoundSwitch::setSoundOn(bool on) { set(kSoundOnKey, false, on, soundOn_); }

void SoundSwitch::setVoiceOn(bool on) { set(kVoiceOnKey, true, on, voiceOn_); }

// `value` is soundOn_ or voiceOn_ itself. Switching off stops that kind only; switching on
// restarts nothing.
void SoundSwitch::set(std::string_view key, bool voice, bool on, bool& value) {
  value = on;
  engine_.prefs().setInt(key, on ? 1 : 0);
  if (!on) engine_.service<AudioMixer>().stopAll(voice);
}

}  // namespace pb
