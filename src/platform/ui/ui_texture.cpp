/*
 * Draws either an image set at run time or a picture file, the image taking precedence. The image
 * is handed to the canvas's textures under its key at draw time, when they do not hold that key
 * yet.
 */
#include "platform/ui/ui_texture.h"

#include "platform/core/class_registry.h"
#include "platform/input/camera.h"
#include "platform/render/canvas.h"

namespace pb {

PB_COMPONENT(UITexture) {
  c.field("picture", &UITexture::picture)
      .contentPath()
      .field("size", &UITexture::size)
      .field("color", &UITexture::color)
      .field("depth", static_cast<int UITexture::*>(&Widget::depth));
}

void UITexture::setImage(const unsigned char* rgba, int width, int height) {
  // Shared by all instances, so no two images get the same key, even on objects with equal paths.
  static unsigned long generation = 0;
  // An unusable size leaves the image shown so far in place.
  if (width < 1 || height < 1) return;
  auto image = std::make_shared<Image>();
  image->width = width;
  image->height = height;
  // The caller's buffer must hold four bytes per pixel, 80000 for 200 x 100.
  image->rgba.assign(rgba, rgba + std::size_t(width) * std::size_t(height) * 4);
  image_ = std::move(image);
  imageKey_ = "image:" + gameObject().path() + "#" + std::to_string(++generation);
}

void UITexture::clearImage() {
  image_.reset();
  imageKey_.clear();
}

void UITexture::draw(Canvas& canvas, const Camera& gui) {
  ScreenFrame f = screenFrameOf(gameObject(), gui);
  DrawCommand c;
  if (image_) {
    if (!canvas.textures().image(imageKey_)) canvas.textures().setImage(imageKey_, *image_);
    c.kind = DrawCommand::Kind::Image;
    c.key = imageKey_;
  } else if (!picture.empty()) {
    c.kind = DrawCommand::Kind::Picture;
    c.key = picture;
  } else {
    return;
  }
  c.center = f.center;
  c.size = {size.x * glm::length(f.ax), size.y * glm::length(f.ay)};
  c.color = color;
  canvas.add(std::move(c));
}

}  // namespace pb
