#include "platform/render/shape_renderer.h"

#include "platform/core/class_registry.h"

namespace pb {

PB_COMPONENT(ShapeRenderer) {
  c.choice("shape", &ShapeRenderer::shape, {"rectangle", "ellipse"})
      .field("size", &ShapeRenderer::size)
      .field("color", &ShapeRenderer::color)
      .field("bottomColor", &ShapeRenderer::bottomColor)
      .field("cornerRadius", &ShapeRenderer::cornerRadius)
      .field("order", &ShapeRenderer::order);
}

}  // namespace pb
