#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pb {

// The sound device under the mixer: it decodes clips and sounds voices. The
// window's is in audio/sdl/; a run without a window has the silent one.
// Clips are named by their path below content/; voices are numbered by the
// device. Called on the game's thread only.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Opens the output; false, with the reason in `why`, when there is none.
  virtual bool open(std::string& why) = 0;
  // Stops every voice, frees every clip and lets go of the output.
  virtual void close() = 0;

  // Decodes a clip from its file's bytes; false, with the reason in `why`,
  // when they are not a sound.
  virtual bool load(const std::string& clip, std::string_view bytes, std::string& why) = 0;
  virtual void unload(const std::string& clip) = 0;

  // Starts a loaded clip on a free voice at `volume` (0 to 1), held where it
  // is when `paused`; the voice number, or -1 when no voice is free.
  virtual int play(const std::string& clip, bool loop, float volume, bool paused) = 0;
  // The voice is sounding (or held); with `clip`, sounding that clip.
  virtual bool playing(int voice) const = 0;
  virtual bool playing(int voice, const std::string& clip) const = 0;
  // Some voice is sounding the clip.
  virtual bool inUse(const std::string& clip) const = 0;
  virtual void halt(int voice) = 0;
  // Holds every voice where it is, and lets them go on.
  virtual void pauseAll() = 0;
  virtual void resumeAll() = 0;
};

// A device that takes every clip and voice and sends nothing anywhere: the
// sound of a run without a window. A voice sounds until it is halted (or
// finish() ends it), so whatever the mixer asks of it can be looked at.
class SilentAudioDevice : public AudioDevice {
 public:
  struct Voice {
    std::string clip;  // empty: a free voice
    bool loop = false;
    float volume = 0.0f;
    bool paused = false;
  };
  static constexpr int kVoices = 24;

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

  // What a test looks at: the voices, the loaded clips, whether it is open.
  const Voice& voice(int v) const { return voices_[v]; }
  bool loaded(const std::string& clip) const;
  bool isOpen() const { return open_; }
  // Ends a voice as if its clip had run out.
  void finish(int voice) { halt(voice); }

 private:
  bool valid(int v) const { return v >= 0 && v < kVoices; }

  Voice voices_[kVoices];
  std::vector<std::string> clips_;
  bool open_ = false;
};

}  // namespace pb
