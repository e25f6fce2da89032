#pragma once

#include <glm/glm.hpp>

#include "platform/render/draw_command.h"

namespace pb {

// What a frame's draw commands are carried out on: the screen's picture, and
// one cached layer of the screen's size or a little wider, kept between
// frames. The back-end's is in render/sdl/; tests use their own.
class DrawTarget {
 public:
  virtual ~DrawTarget() = default;

  // The size of the screen's picture, in pixels.
  virtual glm::ivec2 size() = 0;
  // What was drawn stays until drawn over (a software renderer's), so a
  // frame need draw only where something changed.
  virtual bool keepsPixels() const = 0;
  // Fills the picture drawn into (the screen, or the layer) with `colour`.
  virtual void clear(const glm::vec4& colour) = 0;
  // Draws one command into a picture of `area` pixels. `copies`: a picture
  // may be drawn from a copy made in its drawn form.
  virtual void draw(const DrawCommand& c, glm::ivec2 area, bool copies) = 0;

  // Makes sure the layer exists at `size`: kept as it is, or made anew
  // (`madeAnew`, with nothing in it yet; also set when making it failed);
  // false when it cannot be had.
  virtual bool holdLayer(glm::ivec2 size, bool& madeAnew) = 0;
  // Draws go into the layer from now on (or back to the screen); false when
  // the layer cannot be drawn into.
  virtual bool drawIntoLayer(bool into) = 0;
  // Copies the layer's `from` onto the screen's `to` (both the same size).
  virtual void copyLayer(const PixelRect& from, const PixelRect& to) = 0;
  // Lets the layer go.
  virtual void dropLayer() = 0;
  // Draws only inside `r` from now on; nullptr: everywhere.
  virtual void clip(const PixelRect* r) = 0;
};

}  // namespace pb
