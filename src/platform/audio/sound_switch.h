#pragma once

#include <string_view>

#include "platform/core/fwd.h"

namespace pb {

// The parents' two sound settings, kept in the preferences store: sound
// (effects, animal calls, button clicks) and voice (spoken lines). Every
// sound source obeys them at once: a kind switched off stops where it plays
// and starts nothing until it is switched on again. Sources keep their timing
// on the game clock either way, so the game plays the same in silence.
class SoundSwitch {
 public:
  explicit SoundSwitch(Engine& engine);

  bool soundOn() const { return soundOn_; }
  bool voiceOn() const { return voiceOn_; }
  // Whether a source of this kind may be heard (voice: a spoken line).
  bool allows(bool voice) const { return voice ? voiceOn_ : soundOn_; }
  // Store the setting and apply it to everything playing.
  void setSoundOn(bool on);
  void setVoiceOn(bool on);

 private:
  void set(std::string_view key, bool voice, bool on, bool& value);

  Engine& engine_;
  bool soundOn_ = true;
  bool voiceOn_ = true;
};

inline constexpr const char* kSoundOnKey = "SoundOn";  // preferences: 1 on, 0 off
inline constexpr const char* kVoiceOnKey = "VoiceOn";

}  // namespace pb
