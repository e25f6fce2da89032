#pragma once

union SDL_Event;

namespace pb {

// On a high-density screen a window's size in points differs from its
// drawable size in pixels (SDL_GetRendererOutputSize); the game lays out,
// hit-tests and draws in drawable pixels. This turns a mouse event's
// position from window points into drawable pixels, given the window's size
// in points and its drawable size in pixels. Touch-finger positions are
// fractions of the window and need no change. Other events pass unchanged.
SDL_Event toDrawablePixels(const SDL_Event& e, int windowWidth, int windowHeight, int drawableWidth,
                           int drawableHeight);

}  // namespace pb
