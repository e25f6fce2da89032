#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip_player.h"
#include "platform/anim/sprite_clip.h"

namespace pb {

// Plays named frame animations on the sprite renderer of its object, timed on
// the game clock. A once-clip stops on its last frame, which stays shown; a
// loop clip plays until another clip starts or stop() is called. Every start
// of a clip is traced as "anim <path> <clip>".
class SpriteAnimator : public ClipPlayer<SpriteClip> {
 public:
  // Starts the clip from its first frame, also when it is playing already.
  // An unknown name is logged (once) and changes nothing.
  void play(std::string_view name) override;
  void stop();
  // True while a clip runs: a loop clip until stopped, a once-clip for
  // frames / fps seconds after it started.
  bool isPlaying() const;
  // The clip started last (playing or finished), or nullptr.
  const SpriteClip* currentClip() const;
  // Index of the frame shown now in the current clip.
  int currentFrame() const;

  void update() override;
  // Until the clip shows its next frame.
  double nextChangeIn() const override;

 private:
  void applyFrame();

  int clip_ = -1;
  std::set<std::string, std::less<>> missingLogged_;  // unknown clip names asked for
  double startTime_ = 0.0;                            // game clock seconds
  bool stopped_ = false;
  int stoppedFrame_ = 0;
};

}  // namespace pb
