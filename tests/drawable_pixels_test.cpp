// Touch and drawing agree on a high-density screen: a window of 640 x 360
// points drawn at 1280 x 720 pixels.
#include "app/drawable_pixels.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace pb {
namespace {

TEST(DrawablePixels, MousePositionsOfAScaledWindowBecomeDrawablePixels) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.x = 320;
  down.button.y = 180;
  SDL_Event got = toDrawablePixels(down, 640, 360, 1280, 720);
  EXPECT_EQ(got.button.x, 640);
  EXPECT_EQ(got.button.y, 360);

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 639;
  move.motion.y = 1;
  move.motion.xrel = -3;
  got = toDrawablePixels(move, 640, 360, 1280, 720);
  EXPECT_EQ(got.motion.x, 1278);
  EXPECT_EQ(got.motion.y, 2);
  EXPECT_EQ(got.motion.xrel, -6);

  // Same size: nothing changes; fingers are fractions and stay as they are.
  EXPECT_EQ(toDrawablePixels(down, 1280, 720, 1280, 720).button.x, 320);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.x = 0.25f;
  EXPECT_FLOAT_EQ(toDrawablePixels(finger, 640, 360, 1280, 720).tfinger.x, 0.25f);
}

}  // namespace
}  // namespace pb
