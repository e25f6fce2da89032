#include "platform/ui/ui_texture.h"

#include <SDL.h>

#include <cstring>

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
  static unsigned long generation = 0;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch, rgba + y * width * 4, width * 4);
  image_.reset(s, SDL_FreeSurface);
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
    if (!canvas.textures().image(imageKey_)) canvas.textures().setImage(imageKey_, image_.get());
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
