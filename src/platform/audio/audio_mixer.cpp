/*
 * Plays clips through a device that may be absent or closed, in which case play() answers -1. A
 * clip passes clipLength() and then the device's load() before its first voice starts, and both
 * outcomes are remembered, failures included. chunks_ follows what the open device holds and is
 * emptied with it, while lengths_ outlasts the device.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>

#include "platform/audio/audio_device.h"
#include "platform/audio/clip_length.h"
#include "platform/core/engine.h"

namespace pb {

AudioMixer::AudioMixer(Engine& engine) : engine_(engine) {
  // The callback holds `this`, so the destructor has to remove it from the engine.
  engine_.addAssetReleaser(this, [this] { releaseUnused(); });
}

AudioMixer::~AudioMixer() {
  engine_.removeAssetReleasers(this);
  close();
}

void AudioMixer::setDevice(std::unique_ptr<AudioDevice> device) {
  close();
  device_ = std::move(device);
}

void AudioMixer::close() {
  if (!open_) return;
  device_->close();
  chunks_.clear();
  open_ = false;
}

bool AudioMixer::open() {
  if (open_) return true;
  std::string why = "no sound device";
  if (!device_ || !device_->open(why)) {
    engine_.log().info("no sound: " + why);
    return false;
  }
  open_ = true;
  return true;
}

void AudioMixer::reportBad(const std::string& clip, const std::string& why) {
  if (reported_.insert(clip).second)
    engine_.log().error("sound clip cannot be read: " + clip + " (" + why + ")");
}

std::optional<double> AudioMixer::clipLength(const std::string& clip) {
  auto it = lengths_.find(clip);
  if (it != lengths_.end()) return it->second;
  std::string why;
  auto len = readClipLength(engine_.assets(), clip, &why);
  if (!len) reportBad(clip, why);
  // A failure is stored as an empty length, so the file is not read again.
  lengths_[clip] = len;
  return len;
}

bool AudioMixer::chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  bool loaded = false;
  // Only a clip whose length could be read is decoded, and from a bounded read.
  std::string why;
  if (clipLength(clip)) {
    if (auto bytes = engine_.assets().read(clip, &why)) {
      loaded = device_->load(clip, *bytes, why);
      if (!loaded) reportBad(clip, why);
    } else {
      reportBad(clip, why);
    }
  }
  // Storing false as well spares a bad clip another read and decode at each play().
  chunks_[clip] = loaded;
  return loaded;
}

int AudioMixer::play(const std::string& clip, bool loop, float volume, bool spoken) {
  if (!open_ || !chunk(clip)) return -1;
  // A volume of 1.5 becomes 1. Passing paused_ makes a clip started during a pause wait for
  // resume().
  int voice = device_->play(clip, loop, std::clamp(volume, 0.0f, 1.0f), paused_);
  if (voice >= 0) spoken_[voice] = spoken;
  return voice;
}

void AudioMixer::stopAll(bool spoken) {
  if (!open_) return;
  // Entries stay in spoken_ after their voice ends and are overwritten when play() gets that
  // number again, hence the question whether it still plays.
  for (auto& [voice, isSpoken] : spoken_)
    if (isSpoken == spoken && device_->playing(voice)) device_->halt(voice);
}

void AudioMixer::stop(int voice, const std::string& clip) {
  if (!open_ || voice < 0) return;
  // The device may have given the number to another clip since, which must not be cut off.
  if (device_->playing(voice, clip)) device_->halt(voice);
}

void AudioMixer::pause() {
  paused_ = true;
  if (open_) device_->pauseAll();
}

void AudioMixer::resume() {
  paused_ = false;
  if (open_) device_->resumeAll();
}

void AudioMixer::releaseUnused() {
  if (!open_) return;
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second && device_->inUse(it->first)) {
      ++it;
      continue;
    }
    // Clips noted as false go too, without an unload, so a later play() tries them again unless
    // their length could not be read.
    if (it->second) device_->unload(it->first);
    it = chunks_.erase(it);
  }
}

}  // namespace pb
