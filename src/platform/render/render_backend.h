#pragma once

#include "platform/render/draw_target.h"
#include "platform/render/texture_cache.h"

namespace pb {

// What a renderer draws with: the textures of its pictures and texts, and
// the target its frame's commands are carried out on (render/sdl/ makes
// both).
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual TextureCache& textures() = 0;
  virtual DrawTarget& target() = 0;
};

}  // namespace pb
