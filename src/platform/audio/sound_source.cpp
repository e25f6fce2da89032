/*
 * Starts and stops a clip through the AudioMixer while keeping its own record of playing time on
 * the game clock. play() and playCall() both go through startClip(), which records start and
 * length, schedules the object's voice sources and only then asks SoundSwitch whether to make a
 * sound. isPlaying() relies on that record alone, so a silenced or failed start still counts as
 * playing for the clip's length.
 */
#include "platform/audio/sound_source.h"

#include "platform/services/app_services.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/sound_switch.h"
#include "platform/core/engine.h"

namespace pb {

// contentPath() acts on the setting declared just before it, so it must directly follow "clip".
// startClip() schedules "play" by name, and schedule() throws if no such operation is registered.
PB_COMPONENT(SoundSource) {
  c.field("clip", &SoundSource::clip)
      .contentPath()
      .field("volume", &SoundSource::volume)
      .field("loop", &SoundSource::loop)
      .field("playOnStart", &SoundSource::playOnStart)
      .field("voice", &SoundSource::voice)
      .op("play", &SoundSource::play)
      .op("stop", &SoundSource::stop);
}

std::string SoundSource::heardClip() const {
  static constexpr std::string_view kLanguage = "{lang}";
  std::string out = clip;
  for (auto at = out.find(kLanguage); at != std::string::npos; at = out.find(kLanguage, at))
    out.replace(at, kLanguage.size(), spokenLanguage(engine().app().language()));
  return out;
}

double SoundSource::clipLength() const {
  if (clip.empty()) return 0.0;
  return engine().service<AudioMixer>().clipLength(heardClip()).value_or(0.0);
}

std::vector<SoundSource*> SoundSource::voicesAfterMe() {
  std::vector<SoundSource*> out;
  // A voice source gets an empty list, so one name never sets off another.
  if (voice) return out;
  for (auto& c : gameObject().components())
    if (auto* s = dynamic_cast<SoundSource*>(c.get()); s && s != this && s->voice) out.push_back(s);
  return out;
}

void SoundSource::play() { startClip(true); }

void SoundSource::playCall() { startClip(false); }

void SoundSource::startClip(bool thenNames) {
  if (clip.empty()) return;
  auto& mixer = engine().service<AudioMixer>();
  const std::string heard = heardClip();
  mixer.stop(voice_, heard);
  length_ = clipLength();
  startTime_ = engine().clock().time;
  playing_ = true;
  voice_ = -1;
  // The names wait for the call's time on the game clock, heard or not: a
  // silenced call still leaves its pause before the name.
  for (SoundSource* name : voicesAfterMe()) {
    // Cancelling first keeps quick repeated calls from stacking up names; playCall() cancels too
    // but schedules nothing. A call of 1.2 seconds puts the name at 1.2 + 0.15 = 1.35 seconds
    // after its start.
    name->cancelScheduled("play");
    if (thenNames) name->schedule("play", length_ + kNameGap);
  }
  if (!engine().service<SoundSwitch>().allows(voice)) return;
  engine().trace().event("sound", gameObject().path() + " " + heard);
  voice_ = mixer.play(heard, loop, volume, voice);
}

void SoundSource::stop() {
  playing_ = false;
  engine().service<AudioMixer>().stop(voice_, heardClip());
  voice_ = -1;
  for (SoundSource* name : voicesAfterMe()) name->cancelScheduled("play");
}

bool SoundSource::isPlaying() const {
  if (!playing_) return false;
  return loop || stillRunning(engine().clock().time, startTime_, length_);
}

// The mixer's voice is not stored, so a later stop() does not reach the one-shot.
void SoundSource::playOneShot(const std::string& otherClip) {
  if (otherClip.empty() || !engine().service<SoundSwitch>().allows(voice)) return;
  auto& mixer = engine().service<AudioMixer>();
  mixer.clipLength(otherClip);
  engine().trace().event("sound", gameObject().path() + " " + otherClip);
  mixer.play(otherClip, false, volume, voice);
}

void SoundSource::start() {
  if (playOnStart) play();
}

// Unlike stop(), this leaves the names' scheduled plays alone.
void SoundSource::onDisable() {
  if (!playing_) return;
  playing_ = false;
  engine().service<AudioMixer>().stop(voice_, heardClip());
  voice_ = -1;
}

}  // namespace pb
