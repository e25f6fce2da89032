#pragma once

#include <glm/gtc/quaternion.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip_player.h"
#include "platform/anim/transform_clip.h"

namespace pb {

// Plays named clips of keyframed local position, rotation and scale on its
// own object, timed on the game clock. A once-clip ends holding its last key;
// a loop clip wraps until another clip starts or stopAll(). Every start of a
// clip is traced as "anim <path> <clip>".
class ClipAnimator : public ClipPlayer<TransformClip> {
 public:
  // Starts the clip from its first key, also when it plays already. An
  // unknown name is logged (once per name) and changes nothing.
  void play(std::string_view name) override;
  // Stops whatever plays; the object keeps the pose it has.
  void stopAll();
  bool isPlaying() const;
  bool isPlaying(std::string_view name) const;
  const TransformClip* currentClip() const;
  // The local offset additive clips add to the object's position now (their
  // last pose stays added once they end); whatever walks the object moves
  // the place without it.
  const glm::vec3& addedPosition() const { return addedPosition_; }

  void update() override;
  // Every frame while a clip moves the object.
  double nextChangeIn() const override { return active_ ? 0.0 : kNoChangeDue; }

 private:
  void applyPose();

  int clip_ = -1;
  std::set<std::string, std::less<>> missingLogged_;  // unknown clip names asked for
  bool active_ = false;
  double startTime_ = 0.0;
  // What an additive clip has added so far, taken back before the next pose.
  glm::vec3 addedPosition_{0.0f};
  glm::quat addedRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 addedScale_{1.0f};
};

}  // namespace pb
