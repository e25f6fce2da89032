/*
 * Binds field names to the members of ShapeRenderer and enters each object in Drawables under the
 * kind Shape when it is enabled, taking it out again when it is disabled. Nothing is drawn here.
 */
#include "platform/render/shape_renderer.h"

#include "platform/core/class_registry.h"
#include "platform/render/drawables.h"

namespace pb {

PB_COMPONENT(ShapeRenderer) {
  c.choice("shape", &ShapeRenderer::shape, {"rectangle", "ellipse"})
      .field("size", &ShapeRenderer::size)
      .field("color", &ShapeRenderer::color)
      .field("bottomColor", &ShapeRenderer::bottomColor)
      .field("cornerRadius", &ShapeRenderer::cornerRadius)
      .field("order", &ShapeRenderer::order);
}

void ShapeRenderer::onEnable() { Drawables::add(*this, Drawables::Kind::Shape); }
void ShapeRenderer::onDisable() { Drawables::remove(*this); }

}  // namespace pb
