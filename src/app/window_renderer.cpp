#include "app/window_renderer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace pb {

namespace {

// Without a graphics device (a render node) every OpenGL is drawn by the
// processor, so there is nothing to probe.
bool hasGraphicsDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
    if (e.path().filename().string().starts_with("renderD")) return true;
  return false;
#else
  return true;
#endif
}

// True when the renderer draws through an OpenGL that runs on the processor.
bool onSoftwareOpenGl(SDL_Renderer* r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) != 0 || !std::string(info.name).starts_with("opengl"))
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!name) return false;
  std::string s(reinterpret_cast<const char*>(name));
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* soft : {"llvmpipe", "softpipe", "swrast"})
    if (s.find(soft) != std::string::npos) return true;
  return false;
}

SDL_Renderer* softwareRenderer(SDL_Window* window) {
  // Draw into the window's own pixels: by default SDL would back them with
  // an OpenGL texture, which loads the whole OpenGL stack for nothing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* r =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  // Some video drivers (Wayland's) give a window no pixels of its own to
  // draw into; then whatever SDL can draw with.
  return r ? r : SDL_CreateRenderer(window, -1, 0);
}

}  // namespace

SDL_Renderer* createWindowRenderer(const std::function<SDL_Window*()>& makeWindow,
                                   SDL_Window*& window) {
  window = makeWindow();
  if (!window) return nullptr;
  if (const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER); asked && *asked) {
    if (SDL_strcasecmp(asked, "software") == 0) return softwareRenderer(window);
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    return r ? r : SDL_CreateRenderer(window, -1, 0);
  }
  if (!hasGraphicsDevice()) return softwareRenderer(window);
  SDL_Renderer* r =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (r && !onSoftwareOpenGl(r)) return r;
  if (r) {
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    window = makeWindow();
    if (!window) return nullptr;
  }
  return softwareRenderer(window);
}

std::string rendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return renderer && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "none";
}

}  // namespace pb
