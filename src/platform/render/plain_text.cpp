/*
 * Puts a component's text on a canvas as two commands, a dark shadow and the coloured text over
 * it, and keeps the component in the engine's list of drawables while it is enabled.
 */
#include "platform/render/plain_text.h"

#include <algorithm>

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/render/canvas.h"
#include "platform/render/drawables.h"

namespace pb {

PB_COMPONENT(PlainText) {
  c.field("text", &PlainText::text)
      .field("fontSize", &PlainText::fontSize)
      .field("color", &PlainText::color)
      .field("screenPosition", &PlainText::screenPosition);
}

void PlainText::draw(Canvas& canvas) const {
  if (text.empty()) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Text;
  c.key = text;
  c.font = canvas.textures().fontFor(text);
  c.pixelSize = clampedPixels(fontSize + 0.5f, 4, kMaxFontPixels);
  // Measured with the font and pixel size the command carries, so the box has the proportions of
  // the text.
  auto [w, h] = canvas.textures().measure(text, c.font, c.pixelSize);
  const auto& in = engine().input();
  glm::vec2 topLeft = screenPosition * glm::vec2(in.screenWidth, in.screenHeight);
  c.size = {float(w), float(h)};
  // Commands are placed by their centre: a left edge at pixel 10 and a width of 80 give 50.
  c.center = topLeft + c.size * 0.5f;
  c.color = color;
  // A dark copy underneath keeps the text readable on any background.
  DrawCommand shadow = c;
  shadow.center += glm::vec2(1.5f, 1.5f);
  shadow.color = {0.0f, 0.0f, 0.0f, color.a * 0.6f};
  canvas.add(shadow);
  canvas.add(c);
}

void PlainText::onEnable() { Drawables::add(*this, Drawables::Kind::Text); }
void PlainText::onDisable() { Drawables::remove(*this); }

}  // namespace pb
