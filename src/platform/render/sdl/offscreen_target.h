#pragma once

#include <filesystem>
#include <glm/glm.hpp>

struct SDL_Renderer;
struct SDL_Surface;

namespace pb {

// A picture in memory with a software renderer drawing into it: headless
// runs, screenshots and tests draw here, without a window or a GPU.
class OffscreenTarget {
 public:
  OffscreenTarget(int width, int height);  // pixels
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  int width() const;
  int height() const;
  // RGBA of one pixel (origin top left); black outside the picture.
  glm::u8vec4 pixel(int x, int y) const;
  // Writes the picture as PNG; false (with SDL's error) when it cannot.
  bool savePng(const std::filesystem::path& file) const;

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace pb
