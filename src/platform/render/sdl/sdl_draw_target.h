#pragma once

#include "platform/render/draw_target.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace pb {

class SdlTextureCache;

// Draw commands carried out by an SDL renderer (a window's or an offscreen
// one), with the pictures of a texture cache, the layer as a target texture
// in the pixel format of the picture it is copied into. Neither the renderer
// nor the cache is owned.
class SdlDrawTarget : public DrawTarget {
 public:
  SdlDrawTarget(SDL_Renderer* sdl, SdlTextureCache& textures);
  ~SdlDrawTarget() override;
  SdlDrawTarget(const SdlDrawTarget&) = delete;
  SdlDrawTarget& operator=(const SdlDrawTarget&) = delete;

  glm::ivec2 size() override;
  bool keepsPixels() const override { return keepsPixels_; }
  void clear(const glm::vec4& colour) override;
  void draw(const DrawCommand& c, glm::ivec2 area, bool copies) override;
  bool holdLayer(glm::ivec2 size, bool& madeAnew) override;
  bool drawIntoLayer(bool into) override;
  void copyLayer(const PixelRect& from, const PixelRect& to) override;
  void dropLayer() override;
  void clip(const PixelRect* r) override;

 private:
  void drawShape(const DrawCommand& c, glm::ivec2 area);

  SDL_Renderer* sdl_;
  SdlTextureCache& textures_;
  bool keepsPixels_ = false;  // SDL's software renderer
  SDL_Texture* layer_ = nullptr;
  glm::ivec2 layerSize_{0};
};

}  // namespace pb
