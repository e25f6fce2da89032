#pragma once

#include <cstdint>
#include <memory>

struct SDL_Renderer;

namespace pb {

class Engine;
class Canvas;
class TextureCache;

// Draws the scene into an SDL renderer (a window's or an offscreen one): each
// camera in depth order, world sprites, shapes and particle puffs sorted far
// to near, then the widgets of the "GUICam" camera, then diagnostic texts.
// The renderer is not owned.
class Renderer {
 public:
  Renderer(Engine& engine, SDL_Renderer* sdl);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws a frame unless it would look exactly like the last one drawn (then
  // false and nothing happens), or always with `force`. Does not present.
  bool draw(bool force = false);
  // After the drawing device was lost: every texture is made again.
  void deviceReset();
  TextureCache& textures();
  SDL_Renderer* sdl() const { return sdl_; }

 private:
  void collect(Canvas& canvas);
  void execute(const Canvas& canvas);

  Engine& engine_;
  SDL_Renderer* sdl_;
  std::unique_ptr<TextureCache> textures_;
  std::uint64_t lastFingerprint_ = 0;
  bool drawnOnce_ = false;
};

}  // namespace pb
