/*
 * Keeps the state of a sound device without making sound: the names of loaded clips and a fixed
 * table of voices, in which an empty clip name marks a free one. play() needs open() and a load()
 * of the clip first; halt(), unload() and close() free voices by resetting them.
 */
#include "platform/audio/audio_device.h"

#include <algorithm>

namespace pb {

bool SilentAudioDevice::open(std::string&) {
  open_ = true;
  return true;
}

void SilentAudioDevice::close() {
  for (auto& v : voices_) v = Voice{};
  clips_.clear();
  open_ = false;
}

bool SilentAudioDevice::load(const std::string& clip, std::string_view, std::string&) {
  if (!loaded(clip)) clips_.push_back(clip);
  return true;
}

void SilentAudioDevice::unload(const std::string& clip) {
  std::erase(clips_, clip);
  // Voices on the clip are freed too, so none goes on naming a clip that is no longer loaded.
  for (auto& v : voices_)
    if (v.clip == clip) v = Voice{};
}

bool SilentAudioDevice::loaded(const std::string& clip) const {
  return std::find(clips_.begin(), clips_.end(), clip) != clips_.end();
}

int SilentAudioDevice::play(const std::string& clip, bool loop, float volume, bool paused) {
  if (!open_ || !loaded(clip)) return -1;
  // The lowest free voice is taken: with 0 and 2 busy, the answer is 1.
  for (int v = 0; v < kVoices; ++v)
    if (voices_[v].clip.empty()) {
      voices_[v] = Voice{clip, loop, volume, paused};
      return v;
    }
  return -1;
}

bool SilentAudioDevice::playing(int voice) const {
  return valid(voice) && !voices_[voice].clip.empty();
}

bool SilentAudioDevice::playing(int voice, const std::string& clip) const {
  return playing(voice) && voices_[voice].clip == clip;
}

bool SilentAudioDevice::inUse(const std::string& clip) const {
  // An empty name would match the free voices, so it never counts as in use.
  return std::any_of(std::begin(voices_), std::end(voices_),
                     [&](const Voice& v) { return !clip.empty() && v.clip == clip; });
}

void SilentAudioDevice::halt(int voice) {
  // Any negative number halts every voice.
  if (voice < 0) {
    for (auto& v : voices_) v = Voice{};
  } else if (valid(voice)) {
    voices_[voice] = Voice{};
  }
}

void SilentAudioDevice::pauseAll() {
  for (auto& v : voices_) v.paused = !v.clip.empty();
}

void SilentAudioDevice::resumeAll() {
  for (auto& v : voices_) v.paused = false;
}

}  // namespace pb
