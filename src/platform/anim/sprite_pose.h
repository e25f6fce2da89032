#pragma once

namespace pb {

struct SpriteFrame;

// What a sprite animator poses: the picture its object shows, one clip frame
// at a time. The object's sprite renderer is one; the animator finds it on
// its object and knows nothing of how it is drawn.
class SpritePose {
 public:
  virtual ~SpritePose() = default;
  virtual void setFrame(const SpriteFrame& frame) = 0;
  // Back to the plain picture.
  virtual void clearFrame() = 0;
};

}  // namespace pb
