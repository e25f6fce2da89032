#pragma once

#include <array>
#include <cstdint>

#include "platform/assets/picture_codec.h"

namespace pb {

// Draws a filled shape into a new RGBA picture of `width` x `height` pixels
// on the CPU: an ellipse, or a rectangle with corners of `radius` pixels,
// coloured from `top` to `bottom` (RGBA 0..255 packed as 0xRRGGBBAA), with
// edges softened over one pixel. Empty for a size below one pixel.
Image rasteriseShape(bool ellipse, int width, int height, int radius, std::uint32_t top,
                     std::uint32_t bottom);
// The colour (RGBA 0..255, unrounded) of row `y` of such a shape `height`
// pixels high, before its edges are softened.
std::array<float, 4> gradientRow(std::uint32_t top, std::uint32_t bottom, int y, int height);

}  // namespace pb
