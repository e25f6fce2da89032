#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace pb {

class AudioDevice;
class Engine;

// The sound output, an engine service, over a sound device (audio_device.h)
// that whoever runs the game gives it: the window's in audio/sdl/, a run
// without a window the silent one. It stays silent until the device is given
// and opened, and a machine without an audio device simply stays silent. Clip
// lengths come from the files themselves, so the game's timing never depends
// on the device.
class AudioMixer {
 public:
  explicit AudioMixer(Engine& engine);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // The device sounds go to from the next open() on (closing the one before).
  void setDevice(std::unique_ptr<AudioDevice> device);
  // Opens the device; false (and silence) when there is none or it cannot.
  bool open();
  bool isOpen() const { return open_; }
  // Stops every voice and lets go of the device (before the window closes).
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
  // Loads a clip on the device once; false when it cannot be played.
  bool chunk(const std::string& clip);
  // Logs a clip that cannot be read or played, once per clip.
  void reportBad(const std::string& clip, const std::string& why);

  Engine& engine_;
  std::unique_ptr<AudioDevice> device_;
  bool open_ = false;
  bool paused_ = false;
  std::map<std::string, bool> chunks_;  // clip: loaded on the device (false: cannot be)
  std::map<std::string, std::optional<double>> lengths_;
  std::set<std::string> reported_;
  std::map<int, bool> spoken_;  // voice number: what it was last started for
};

}  // namespace pb
