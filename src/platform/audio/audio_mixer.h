#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/core/fwd.h"

struct Mix_Chunk;

namespace pb {

class MixLimiter;
struct MixerApi;

// The sound output, an engine service. It stays silent until the player
// opens it in a window; headless runs and tests never open it, and a machine
// without an audio device simply stays silent. Clip lengths come from the
// files themselves, so the game's timing never depends on the device. The
// final mix goes through a limiter (mix_limiter.h): any number of sounds at
// once never reaches full scale.
class AudioMixer {
 public:
  explicit AudioMixer(Engine& engine);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Opens the device; false (and silence) when there is none.
  bool open();
  bool isOpen() const { return open_; }
  // Stops every voice and lets go of the device (before SDL shuts down).
  void close();

  // Seconds of a clip (path below content/), or empty when it cannot be read.
  std::optional<double> clipLength(const std::string& clip);
  // Starts a clip; the voice number for stop(), or -1 when silent.
  // `spoken`: a spoken line, which the voice switch governs (sound_switch.h).
  int play(const std::string& clip, bool loop, float volume, bool spoken = false);
  // Stops every voice playing a spoken line (or every other one).
  void stopAll(bool spoken);
  // Stops a voice if it still plays that clip.
  void stop(int voice, const std::string& clip);
  // Holds every voice where it is (the app went to the background) and lets
  // them go on; a clip started while paused waits too.
  void pause();
  void resume();
  bool isPaused() const { return paused_; }
  // Frees the loaded clips that no voice plays.
  void releaseUnused();

 private:
  Mix_Chunk* chunk(const std::string& clip);
  // SDL_mixer's hook on the finished mix, on the sound device's thread.
  static void limitMix(void* self, unsigned char* stream, int bytes);
  // Logs a clip that cannot be read or played, once per clip.
  void reportBad(const std::string& clip, const std::string& why);

  Engine& engine_;
  const MixerApi* mix_ = nullptr;  // SDL_mixer, had when the device first opens
  bool open_ = false;
  bool paused_ = false;
  bool floatMix_ = false;  // the device mixes 32-bit floats (else 16-bit integers)
  int channels_ = 2;
  std::unique_ptr<MixLimiter> limiter_;  // used only on the device's thread while open
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<std::string, std::optional<double>> lengths_;
  std::set<std::string> reported_;
  std::map<int, bool> spoken_;  // voice number: what it was last started for
};

}  // namespace pb
