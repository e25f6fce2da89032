#include "platform/audio/sound_source.h"

#include "platform/audio/audio_mixer.h"
#include "platform/audio/sound_switch.h"
#include "platform/core/engine.h"

namespace pb {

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

double SoundSource::clipLength() const {
  if (clip.empty()) return 0.0;
  return engine().service<AudioMixer>().clipLength(clip).value_or(0.0);
}

void SoundSource::play() {
  if (clip.empty()) return;
  auto& mixer = engine().service<AudioMixer>();
  mixer.stop(voice_, clip);
  length_ = clipLength();
  startTime_ = engine().clock().time;
  playing_ = true;
  voice_ = -1;
  if (!engine().service<SoundSwitch>().allows(voice)) return;
  engine().trace().event("sound", gameObject().path() + " " + clip);
  voice_ = mixer.play(clip, loop, volume, voice);
}

void SoundSource::stop() {
  playing_ = false;
  engine().service<AudioMixer>().stop(voice_, clip);
  voice_ = -1;
}

bool SoundSource::isPlaying() const {
  if (!playing_) return false;
  return loop || stillRunning(engine().clock().time, startTime_, length_);
}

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

void SoundSource::onDisable() {
  if (playing_) stop();
}

}  // namespace pb
