#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/component.h"

namespace pb {

struct SpriteFrame;

// Draws its object as a picture facing the camera: an emoji (any text that is
// not a file name) or a PNG file below content/. The picture is centred on
// the object's position, sized in world units and scaled by the object's
// scale; a half turn about the vertical axis (or a negative x scale) mirrors
// it, a turn about the view axis rotates it. Farther objects (larger z) are
// drawn first; `order` breaks ties.
class SpriteRenderer : public Component {
 public:
  std::string picture;           // "🐄" or "pictures/sun.png"
  glm::vec2 size{100.0f, 0.0f};  // world units; height 0 follows the picture's aspect
  bool flipX = false;
  bool flipY = false;
  glm::vec4 tint{1.0f};  // RGBA multiplied into the picture, 0..1
  int order = 0;         // among sprites at the same depth, higher is drawn later

  // The pose set by a sprite animator; the default is the plain picture.
  void setFrame(const SpriteFrame& frame);
  void clearFrame();
  // What is drawn this frame.
  const std::string& shownPicture() const {
    return framePicture_.empty() ? picture : framePicture_;
  }
  glm::vec2 frameOffset() const { return frameOffset_; }
  glm::vec2 frameScale() const { return frameScale_; }
  float frameRotation() const { return frameRotation_; }  // degrees

  // On the engine's list of what draws while it runs.
  void onEnable() final;
  void onDisable() final;

 private:
  std::string framePicture_;
  glm::vec2 frameOffset_{0.0f};
  glm::vec2 frameScale_{1.0f};
  float frameRotation_ = 0.0f;
};

}  // namespace pb
