#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace pb {

// A sound on a scene object. Whether it is playing follows the clip's length
// on the game clock, so the game behaves the same with or without an audio
// device; the mixer only makes it audible. Every start, including a one-shot,
// is traced as "sound <path> <clip>". While the parents have switched its
// kind off (SoundSwitch) nothing is heard or traced, and the timing stays.
//
// A spoken line (`voice`) may name its clip per language: "{lang}" in the
// path stands for the system language's folder (spokenLanguage(): "en",
// "de", ...), so "sounds/names/{lang}/cow.ogg" says "Kuh" in German. An
// object's voice sources follow its call: when a source that is not a voice
// plays, every voice source on the same object plays once it has finished,
// so a tap on the cow first moos, then names the cow.
class SoundSource : public Component {
 public:
  std::string clip;     // path below content/, e.g. "sounds/cow.ogg" (OGG or WAV)
  float volume = 1.0f;  // 0..1
  bool loop = false;
  bool playOnStart = false;
  bool voice = false;  // a spoken line: the voice switch governs it, not the sound switch

  // Starts the clip from its beginning, also while it plays; a call is
  // followed by the object's voice sources.
  void play();
  // Starts a call that no voice source follows (a herd answering).
  void playCall();
  void stop();
  // The file played: `clip` with "{lang}" replaced by the system language's folder.
  std::string heardClip() const;
  // True from play() until the clip's length has passed on the game clock
  // (for ever with loop), or until stop(). One-shots do not count.
  bool isPlaying() const;
  // Plays another clip once on top of whatever this source plays.
  void playOneShot(const std::string& otherClip);
  // Seconds of the clip; 0 when it cannot be read.
  double clipLength() const;

  void start() override;
  void onDisable() override;

  // Seconds between the end of a call and the name that follows it.
  static constexpr double kNameGap = 0.15;

 private:
  void startClip(bool thenNames);
  // The voice sources on this object, other than this one.
  std::vector<SoundSource*> voicesAfterMe();

  bool playing_ = false;
  double startTime_ = 0.0;
  double length_ = 0.0;
  int voice_ = -1;
};

}  // namespace pb
