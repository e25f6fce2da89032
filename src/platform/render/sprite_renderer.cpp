/*
 * Binds field names to SpriteRenderer's members, lists the object in Drawables between enabling
 * and disabling, and stores the pose that an animation lays over the plain picture.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/core/class_registry.h"
#include "platform/render/drawables.h"
#include "platform/render/sprite_frame.h"

namespace pb {

PB_COMPONENT(SpriteRenderer) {
  c.field("picture", &SpriteRenderer::picture)
      .contentPath()
      .field("size", &SpriteRenderer::size)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY)
      .field("tint", &SpriteRenderer::tint)
      .field("order", &SpriteRenderer::order);
}

// Replaces the whole pose, so nothing of the frame before remains; an empty picture text lets
// shownPicture() fall back to `picture`.
void SpriteRenderer::setFrame(const SpriteFrame& frame) {
  framePicture_ = frame.picture;
  frameOffset_ = frame.offset;
  frameScale_ = frame.scale;
  frameRotation_ = frame.rotation;
}

void SpriteRenderer::clearFrame() {
  framePicture_.clear();
  frameOffset_ = glm::vec2(0.0f);
  frameScale_ = glm::vec2(1.0f);
  frameRotation_ = 0.0f;
}

void SpriteRenderer::onEnable() { Drawables::add(*this, Drawables::Kind::Sprite); }
void SpriteRenderer::onDisable() { Drawables::remove(*this); }

}  // namespace pb
