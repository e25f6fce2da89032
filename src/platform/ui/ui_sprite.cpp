#include "platform/ui/ui_sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/core/class_registry.h"
#include "platform/input/camera.h"
#include "platform/render/canvas.h"

namespace pb {

PB_COMPONENT(UISprite) {
  c.field("picture", &UISprite::picture)
      .contentPath()
      .field("size", &UISprite::size)
      .field("color", &UISprite::color)
      .field("bottomColor", &UISprite::bottomColor)
      .field("cornerRadius", &UISprite::cornerRadius)
      .field("fillAmount", &UISprite::fillAmount)
      .field("depth", static_cast<int UISprite::*>(&Widget::depth));
}

void UISprite::setFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

float UISprite::shownFill() const {
  return std::isnan(fillAmount) ? 0.0f : std::clamp(fillAmount, 0.0f, 1.0f);
}

void UISprite::draw(Canvas& canvas, const Camera& gui) {
  float fill = shownFill();
  if (fill <= 0.0f) return;
  ScreenFrame f = screenFrameOf(gameObject(), gui);
  if (picture.empty()) {
    // A partly filled panel keeps its left edge.
    glm::vec2 shown{size.x * fill, size.y};
    ScreenFrame g = f;
    g.center -= f.ax * (size.x - shown.x) * 0.5f;
    glm::vec4 bottom = bottomColor.r < 0.0f ? color : bottomColor;
    // A whole panel as a picture made once per size and colours (soft-edged,
    // and far cheaper to draw again than triangles in software); a filling
    // bar, whose size changes all the time, as triangles.
    if (fill < 1.0f)
      canvas.add(shapeCommand(shapeOutline(false, shown, cornerRadius), g, shown, color, bottom));
    else
      canvas.add(shapePictureCommand(false, shown, cornerRadius, g, color, bottom));
    return;
  }
  DrawCommand c;
  c.kind = DrawCommand::Kind::Picture;
  c.key = picture;
  c.center = f.center;
  c.size = {size.x * glm::length(f.ax), size.y * glm::length(f.ay)};
  c.color = color;
  c.fill = fill;
  c.flipX = f.mirrored();
  canvas.add(std::move(c));
}

}  // namespace pb
