/*
 * Joins the SDL texture cache and draw target into one back-end and starts the general renderer
 * with it.
 */
#include "platform/render/sdl/sdl_renderer.h"

#include "platform/core/engine.h"
#include "platform/render/sdl/sdl_draw_target.h"
#include "platform/render/sdl/sdl_texture_cache.h"

namespace pb {
namespace {

class SdlRenderBackend : public RenderBackend {
 public:
  SdlRenderBackend(SDL_Renderer* sdl, const AssetSource& content, Log& log)
      : textures_(sdl, content, log), target_(sdl, textures_) {}
  TextureCache& textures() override { return textures_; }
  DrawTarget& target() override { return target_; }

 private:
  // Must stay declared before target_, which keeps a reference to it: members are built in this
  // order and destroyed in reverse.
  SdlTextureCache textures_;
  SdlDrawTarget target_;
};

}  // namespace

std::unique_ptr<RenderBackend> sdlRenderBackend(SDL_Renderer* sdl, const AssetSource& content,
                                                Log& log) {
  return std::make_unique<SdlRenderBackend>(sdl, content, log);
}

// The SDL renderer must outlive this object, whose back-end still destroys textures when it goes.
SdlRenderer::SdlRenderer(Engine& engine, SDL_Renderer* sdl)
    : Renderer(engine, sdlRenderBackend(sdl, engine.assets(), engine.log())) {}

}  // namespace pb
