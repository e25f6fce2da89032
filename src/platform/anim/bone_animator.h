#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/bone_clip.h"
#include "platform/anim/clip_player.h"
#include "platform/core/object_ref.h"

namespace pb {

// Plays named bone clips on the parts (child objects) of its object: each
// clip keys the local position, rotation and scale of named parts, once or
// looped, timed on the game clock. Every clip has a state with a playback
// speed (1 unless set) that can change while it plays and is kept across
// plays. Every start of a clip is traced as "anim <path> <clip>".
class BoneAnimator : public ClipPlayer<BoneClip> {
 public:
  // Stops the clip that plays and starts this one from its first key. An
  // unknown name is logged and changes nothing.
  void play(std::string_view name) override;
  // Stops every clip; the parts keep the pose they have.
  void stopAll();
  bool isPlaying() const;
  bool isPlaying(std::string_view name) const;
  // Playback speed of a clip's state: 2 plays it twice as fast. An unknown
  // name is ignored (speed() answers 1 for it).
  void setSpeed(std::string_view name, float speed);
  float speed(std::string_view name) const;
  // Seconds into the playing clip, at its own speed.
  double clipTime() const { return time_; }

  // Every part a clip names must be an object below this one.
  void checkScene() const;
  void start() override;
  void update() override;

 private:
  void applyPose();
  void findParts();

  std::vector<float> speeds_;                  // per clip, in clip order
  std::vector<std::vector<ObjectRef>> parts_;  // per clip, per track
  int clip_ = -1;
  bool playing_ = false;
  double time_ = 0.0;
};

}  // namespace pb
