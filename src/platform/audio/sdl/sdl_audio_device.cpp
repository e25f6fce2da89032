/*
 * Plays clips held in memory on SDL_mixer channels and runs the finished mix through a limiter.
 * open() must succeed before load() can fill chunks_, and play() finds its clip there by name and
 * returns the channel number as the voice, or -1. The audio thread enters only through limitMix(),
 * which uses limiter_, floatMix_ and channels_, so open() sets these before installing the hook
 * and close() removes the hook first.
 */
#include "platform/audio/sdl/sdl_audio_device.h"

#include <SDL.h>

#include "platform/audio/mix_limiter.h"
#include "platform/audio/sdl/mixer_api.h"

namespace pb {

SdlAudioDevice::SdlAudioDevice() = default;

SdlAudioDevice::~SdlAudioDevice() { close(); }

// Channels are halted and the hook removed before the chunks are freed, so the audio thread no
// longer reads a chunk or calls into this object. Does nothing when not open, so the destructor
// may follow an explicit close().
void SdlAudioDevice::close() {
  if (!open_) return;
  mix_->HaltChannel(-1);
  mix_->SetPostMix(nullptr, nullptr);
  for (auto& [name, c] : chunks_) mix_->FreeChunk(c);
  chunks_.clear();
  mix_->CloseAudio();
  mix_->Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

bool SdlAudioDevice::open(std::string& why) {
  if (open_) return true;
  mix_ = mixerApi(&why);
  if (!mix_) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return false;
  }
  // Sounds are mixed as floats, which SDL adds up without clipping, so the
  // limiter sees the whole sum and is the only thing that holds it down.
  if (mix_->OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
    why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int rate = 44100, channels = 2;
  Uint16 format = AUDIO_F32SYS;
  // The device may have settled on another rate, format or channel count than asked for, so the
  // limiter is built from what it reports. A format other than float or 16-bit gets no hook.
  mix_->QuerySpec(&rate, &format, &channels);
  floatMix_ = format == AUDIO_F32SYS;
  channels_ = channels;
  limiter_ = std::make_unique<MixLimiter>(channels, rate);
  if (floatMix_ || format == AUDIO_S16SYS) mix_->SetPostMix(&SdlAudioDevice::limitMix, this);
  mix_->Init(MIX_INIT_OGG);
  mix_->AllocateChannels(24);
  open_ = true;
  return true;
}

void SdlAudioDevice::limitMix(void* self, unsigned char* stream, int bytes) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  if (device->floatMix_) {
    // The limiter counts frames, not bytes: 8192 bytes of float stereo are 8192 / 4 / 2 = 1024
    // frames.
    device->limiter_->process(reinterpret_cast<float*>(stream),
                              std::size_t(bytes) / sizeof(float) / std::size_t(device->channels_));
  } else {
    device->limiter_->process(reinterpret_cast<short*>(stream),
                              std::size_t(bytes) / sizeof(short) / std::size_t(device->channels_));
  }
}

Mix_Chunk* SdlAudioDevice::chunk(const std::string& clip) const {
  auto it = chunks_.find(clip);
  return it == chunks_.end() ? nullptr : it->second;
}

bool SdlAudioDevice::load(const std::string& clip, std::string_view bytes, std::string& why) {
  if (!open_) {
    why = "no sound device";
    return false;
  }
  if (chunk(clip)) return true;
  // The final 1 lets SDL_mixer close the SDL_RWops itself, also when loading fails.
  Mix_Chunk* c = mix_->LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
  if (!c) {
    why = SDL_GetError();
    return false;
  }
  chunks_[clip] = c;
  return true;
}

void SdlAudioDevice::unload(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it == chunks_.end()) return;
  mix_->FreeChunk(it->second);
  chunks_.erase(it);
}

int SdlAudioDevice::play(const std::string& clip, bool loop, float volume, bool paused) {
  Mix_Chunk* c = open_ ? chunk(clip) : nullptr;
  if (!c) return -1;
  // Takes the first free channel, with no time limit; a loop count of -1 repeats for ever and 0
  // plays once. The result is -1 when all channels are busy.
  int voice = mix_->PlayChannelTimed(-1, c, loop ? -1 : 0, -1);
  if (voice >= 0) {
    if (paused) mix_->Pause(voice);
    mix_->Volume(voice, int(volume * MIX_MAX_VOLUME));
  }
  return voice;
}

bool SdlAudioDevice::playing(int voice) const {
  // A negative voice is ruled out first because Playing(-1) would count all the busy channels.
  return open_ && voice >= 0 && mix_->Playing(voice);
}

bool SdlAudioDevice::playing(int voice, const std::string& clip) const {
  Mix_Chunk* c = chunk(clip);
  // The channel may have been given to another clip since, so its chunk is compared too.
  return c && playing(voice) && mix_->GetChunk(voice) == c;
}

bool SdlAudioDevice::inUse(const std::string& clip) const {
  Mix_Chunk* c = chunk(clip);
  if (!c) return false;
  // AllocateChannels(-1) only reports the number of channels. While closed, chunks_ is empty and
  // the method has already returned, so mix_ is not touched.
  for (int v = 0; v < mix_->AllocateChannels(-1); ++v)
    if (mix_->Playing(v) && mix_->GetChunk(v) == c) return true;
  return false;
}

void SdlAudioDevice::halt(int voice) {
  if (open_) mix_->HaltChannel(voice);
}

void SdlAudioDevice::pauseAll() {
  if (open_) mix_->Pause(-1);
}

void SdlAudioDevice::resumeAll() {
  if (open_) mix_->Resume(-1);
}

}  // namespace pb
