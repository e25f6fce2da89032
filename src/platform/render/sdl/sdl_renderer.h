#pragma once

#include <memory>

#include "platform/render/renderer.h"

struct SDL_Renderer;

namespace pb {

class AssetSource;
class Log;

// The textures and the draw target of an SDL renderer (a window's or an
// offscreen one), which is not owned.
std::unique_ptr<RenderBackend> sdlRenderBackend(SDL_Renderer* sdl, const AssetSource& content,
                                                Log& log);

// A renderer drawing into an SDL renderer with the back-end above.
class SdlRenderer : public Renderer {
 public:
  SdlRenderer(Engine& engine, SDL_Renderer* sdl);
};

}  // namespace pb
