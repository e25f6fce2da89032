#include "platform/audio/audio_mixer.h"

#include <SDL.h>

#include <algorithm>

#include "platform/audio/clip_length.h"
#include "platform/audio/mix_limiter.h"
#include "platform/audio/mixer_api.h"
#include "platform/core/engine.h"

namespace pb {

AudioMixer::AudioMixer(Engine& engine) : engine_(engine) {
  engine_.addAssetReleaser(this, [this] { releaseUnused(); });
}

AudioMixer::~AudioMixer() {
  engine_.removeAssetReleasers(this);
  close();
}

void AudioMixer::close() {
  if (!open_) return;
  mix_->HaltChannel(-1);
  mix_->SetPostMix(nullptr, nullptr);
  for (auto& [name, c] : chunks_)
    if (c) mix_->FreeChunk(c);
  chunks_.clear();
  mix_->CloseAudio();
  mix_->Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

bool AudioMixer::open() {
  if (open_) return true;
  std::string why;
  mix_ = mixerApi(&why);
  if (!mix_) {
    engine_.log().info("no sound: " + why);
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine_.log().info(std::string("no sound: ") + SDL_GetError());
    return false;
  }
  // Sounds are mixed as floats, which SDL adds up without clipping, so the
  // limiter sees the whole sum and is the only thing that holds it down.
  if (mix_->OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
    engine_.log().info(std::string("no sound: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int rate = 44100, channels = 2;
  Uint16 format = AUDIO_F32SYS;
  mix_->QuerySpec(&rate, &format, &channels);
  floatMix_ = format == AUDIO_F32SYS;
  channels_ = channels;
  limiter_ = std::make_unique<MixLimiter>(channels, rate);
  if (floatMix_ || format == AUDIO_S16SYS) mix_->SetPostMix(&AudioMixer::limitMix, this);
  mix_->Init(MIX_INIT_OGG);
  mix_->AllocateChannels(24);
  open_ = true;
  return true;
}

void AudioMixer::limitMix(void* self, unsigned char* stream, int bytes) {
  auto* mixer = static_cast<AudioMixer*>(self);
  if (mixer->floatMix_) {
    mixer->limiter_->process(reinterpret_cast<float*>(stream),
                             std::size_t(bytes) / sizeof(float) / std::size_t(mixer->channels_));
  } else {
    mixer->limiter_->process(reinterpret_cast<short*>(stream),
                             std::size_t(bytes) / sizeof(short) / std::size_t(mixer->channels_));
  }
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
  lengths_[clip] = len;
  return len;
}

Mix_Chunk* AudioMixer::chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = nullptr;
  // Only a clip whose length could be read is decoded, and from a bounded read.
  std::string why;
  if (clipLength(clip)) {
    if (auto bytes = engine_.assets().read(clip, &why)) {
      c = mix_->LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), int(bytes->size())), 1);
      if (!c) reportBad(clip, SDL_GetError());
    } else {
      reportBad(clip, why);
    }
  }
  chunks_[clip] = c;
  return c;
}

int AudioMixer::play(const std::string& clip, bool loop, float volume, bool spoken) {
  if (!open_) return -1;
  Mix_Chunk* c = chunk(clip);
  if (!c) return -1;
  int voice = mix_->PlayChannelTimed(-1, c, loop ? -1 : 0, -1);
  if (voice >= 0) {
    if (paused_) mix_->Pause(voice);
    mix_->Volume(voice, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    spoken_[voice] = spoken;
  }
  return voice;
}

void AudioMixer::stopAll(bool spoken) {
  if (!open_) return;
  for (auto& [voice, isSpoken] : spoken_)
    if (isSpoken == spoken && mix_->Playing(voice)) mix_->HaltChannel(voice);
}

void AudioMixer::stop(int voice, const std::string& clip) {
  if (!open_ || voice < 0) return;
  auto it = chunks_.find(clip);
  if (it != chunks_.end() && it->second && mix_->GetChunk(voice) == it->second &&
      mix_->Playing(voice))
    mix_->HaltChannel(voice);
}

void AudioMixer::pause() {
  paused_ = true;
  if (open_) mix_->Pause(-1);
}

void AudioMixer::resume() {
  paused_ = false;
  if (open_) mix_->Resume(-1);
}

void AudioMixer::releaseUnused() {
  if (!open_) return;
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    bool used = false;
    for (int v = 0; v < mix_->AllocateChannels(-1); ++v)
      if (it->second && mix_->Playing(v) && mix_->GetChunk(v) == it->second) used = true;
    if (used) {
      ++it;
      continue;
    }
    if (it->second) mix_->FreeChunk(it->second);
    it = chunks_.erase(it);
  }
}

}  // namespace pb
