#pragma once

#include <string>

#include "platform/core/component.h"

namespace pb {

// A sound on a scene object. Whether it is playing follows the clip's length
// on the game clock, so the game behaves the same with or without an audio
// device; the mixer only makes it audible. Every start, including a one-shot,
// is traced as "sound <path> <clip>". While the parents have switched its
// kind off (SoundSwitch) nothing is heard or traced, and the timing stays.
class SoundSource : public Component {
 public:
  std::string clip;     // path below content/, e.g. "sounds/cow.ogg" (OGG or WAV)
  float volume = 1.0f;  // 0..1
  bool loop = false;
  bool playOnStart = false;
  bool voice = false;  // a spoken line: the voice switch governs it, not the sound switch

  // Starts the clip from its beginning, also while it plays.
  void play();
  void stop();
  // True from play() until the clip's length has passed on the game clock
  // (for ever with loop), or until stop(). One-shots do not count.
  bool isPlaying() const;
  // Plays another clip once on top of whatever this source plays.
  void playOneShot(const std::string& otherClip);
  // Seconds of the clip; 0 when it cannot be read.
  double clipLength() const;

  void start() override;
  void onDisable() override;

 private:
  bool playing_ = false;
  double startTime_ = 0.0;
  double length_ = 0.0;
  int voice_ = -1;
};

}  // namespace pb
