// A window's mouse and touch-screen events become the tracker's fingers.
#include "app/window_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/touch_tracker.h"

namespace pb {
namespace {

// Hand-built SDL events go through WindowInput into a TouchTracker, whose frame() then gives the
// fingers the test checks. The two builders zero the event and fill in the fields of its kind,
// mouse pixels or a touch's fractions of the window. The second round of events relies on the
// fingers the first round left down.
SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    // SDL's motion state is a mask of the buttons held during the move, so a button other than the
    // left one yields 0, a move with nothing held.
    e.motion.state = button == SDL_BUTTON_LEFT ? SDL_BUTTON_LMASK : 0;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    e.button.button = button;
  }
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST(WindowInput, TheLeftMouseButtonIsFingerZeroAndTouchesFollowInTheOrderTheyCame) {
  TouchTracker touches;
  WindowInput input(touches);
  // Touch positions are scaled by this 1000 x 500 window: 0.5, 0.5 becomes 500, 250, while mouse
  // positions stay in pixels.
  auto feed = [&](const SDL_Event& e) { input.handle(e, 1000, 500, 0); };
  feed(mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
  feed(mouse(SDL_MOUSEBUTTONDOWN, 99, 99, SDL_BUTTON_RIGHT));
  // The mouse events SDL makes up from touches are not a second finger.
  feed(mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  feed(finger(SDL_FINGERDOWN, 7001, 0.5f, 0.5f));
  feed(finger(SDL_FINGERDOWN, 42, 0.1f, 0.2f));
  std::vector<Touch> first = touches.frame();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].fingerId, 0);
  EXPECT_EQ(first[0].position, glm::vec2(10, 20));
  EXPECT_EQ(first[1].fingerId, 1);
  EXPECT_EQ(first[1].position, glm::vec2(500, 250));
  EXPECT_EQ(first[2].fingerId, 2);
  EXPECT_EQ(first[2].position, glm::vec2(100, 100));

  // A mouse moved without its button is no drag; a known touch keeps its number.
  feed(mouse(SDL_MOUSEMOTION, 300, 300, SDL_BUTTON_RIGHT));
  feed(finger(SDL_FINGERMOTION, 7001, 0.6f, 0.5f));
  feed(finger(SDL_FINGERUP, 42, 0.1f, 0.2f));
  feed(mouse(SDL_MOUSEBUTTONUP, 10, 20));
  std::vector<Touch> second = touches.frame();
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0].phase, TouchPhase::Ended);
  // Still where the button was pressed and lifted: the move to 300, 300 left no mark.
  EXPECT_EQ(second[0].position, glm::vec2(10, 20));
  EXPECT_EQ(second[1].fingerId, 1);
  EXPECT_EQ(second[1].phase, TouchPhase::Moved);
  EXPECT_EQ(second[1].position, glm::vec2(600, 250));
  EXPECT_EQ(second[2].fingerId, 2);
  EXPECT_EQ(second[2].phase, TouchPhase::Ended);
}

}  // namespace
}  // namespace pb
