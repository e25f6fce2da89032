/*
 * Draws marked-up text as one line of text commands, one per run. A first pass measures the runs,
 * because the total width is needed to place the first of them; a second pass lays them out from
 * left to right.
 */
#include "platform/ui/ui_label.h"

#include <algorithm>

#include "platform/core/class_registry.h"
#include "platform/input/camera.h"
#include "platform/render/canvas.h"
#include "platform/ui/markup.h"

namespace pb {

// The depth member belongs to Widget, so its pointer is cast to the label's own type like the
// other fields.
PB_COMPONENT(UILabel) {
  c.field("text", &UILabel::text)
      .field("fontSize", &UILabel::fontSize)
      .field("color", &UILabel::color)
      .choice("alignment", &UILabel::alignment, {"left", "center", "right"})
      .field("shadow", &UILabel::shadow)
      .field("depth", static_cast<int UILabel::*>(&Widget::depth));
}

void UILabel::draw(Canvas& canvas, const Camera& gui) {
  auto runs = parseMarkup(text);
  if (runs.empty()) return;
  ScreenFrame f = screenFrameOf(gameObject(), gui);
  float unit = glm::length(f.ay);
  int px = clampedPixels(fontSize * unit + 0.5f, 4, kMaxFontPixels);
  // One font for the whole label, so the runs share a baseline.
  FontKind font = canvas.textures().fontFor(stripMarkup(text));
  std::vector<int> widths;
  int total = 0, height = 0;
  for (auto& r : runs) {
    auto [w, h] = canvas.textures().measure(r.text, font, px);
    widths.push_back(w);
    total += w;
    height = std::max(height, h);
  }
  // Centred at 200, runs 60 and 40 wide start at 150, and their centres fall at 180 and 230.
  float x = f.center.x;
  if (alignment == "center") x -= total * 0.5f;
  if (alignment == "right") x -= total;
  for (size_t i = 0; i < runs.size(); ++i) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Text;
    c.key = runs[i].text;
    c.font = font;
    c.pixelSize = px;
    c.size = {float(widths[i]), float(height)};
    c.center = {x + widths[i] * 0.5f, f.center.y};
    c.color = runColor(runs[i], color);
    if (shadow) {
      // The offset grows with the font, (2, 2.5) pixels at size 50, and the shadow fades with the
      // text's alpha.
      DrawCommand s = c;
      s.center += glm::vec2(0.04f, 0.05f) * float(px);
      s.color = {0.1f, 0.1f, 0.2f, 0.35f * c.color.a};
      canvas.add(std::move(s));
    }
    canvas.add(std::move(c));
    x += widths[i];
  }
}

}  // namespace pb
