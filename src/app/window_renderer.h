#pragma once

#include <SDL.h>

#include <functional>
#include <string>

namespace pb {

// The renderer that suits the machine, for a window made by `makeWindow`:
// the accelerated one (with vsync where the driver has it) on real
// graphics, SDL's software renderer where the only OpenGL is a software
// one (Mesa's llvmpipe, softpipe or swrast), which draws this game faster
// and in a fraction of the memory. A renderer named in SDL_RENDER_DRIVER is
// taken as asked. The window may be made again (a window that held an
// OpenGL context is not reused for software drawing); `window` is the one
// to use. Returns nullptr (and SDL's error) when nothing can draw.
SDL_Renderer* createWindowRenderer(const std::function<SDL_Window*()>& makeWindow,
                                   SDL_Window*& window);

// The renderer's name as SDL gives it ("software", "opengl", ...).
std::string rendererName(SDL_Renderer* renderer);

}  // namespace pb
