#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio_device.h"

struct Mix_Chunk;

namespace pb {

class MixLimiter;
struct MixerApi;

// The sound device of a window: SDL's audio through SDL_mixer, opened as
// 44.1 kHz float stereo, its final mix through the limiter (mix_limiter.h),
// so any number of sounds at once never reaches full scale.
class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice();
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  bool open(std::string& why) override;
  void close() override;
  bool load(const std::string& clip, std::string_view bytes, std::string& why) override;
  void unload(const std::string& clip) override;
  int play(const std::string& clip, bool loop, float volume, bool paused) override;
  bool playing(int voice) const override;
  bool playing(int voice, const std::string& clip) const override;
  bool inUse(const std::string& clip) const override;
  void halt(int voice) override;
  void pauseAll() override;
  void resumeAll() override;

 private:
  // SDL_mixer's hook on the finished mix, on the sound device's thread.
  static void limitMix(void* self, unsigned char* stream, int bytes);
  Mix_Chunk* chunk(const std::string& clip) const;

  const MixerApi* mix_ = nullptr;  // SDL_mixer, had when the device first opens
  bool open_ = false;
  bool floatMix_ = false;  // the device mixes 32-bit floats (else 16-bit integers)
  int channels_ = 2;
  std::unique_ptr<MixLimiter> limiter_;  // used only on the device's thread while open
  std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace pb
