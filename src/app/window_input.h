#pragma once

#include <SDL.h>

#include <glm/glm.hpp>
#include <vector>

namespace pb {

class InputRecorder;
class TouchTracker;

// Mouse and touch-screen fingers of a window, turned into tracker fingers.
// The mouse is finger 0; touch-screen fingers follow from 1, numbered in the
// order they first came. Mouse events SDL makes up from touches are left out
// (the touch itself counts). With a recorder, each finger event is also
// written down under the frame that takes it in.
class WindowInput {
 public:
  explicit WindowInput(TouchTracker& t) : touches_(t) {}
  void record(InputRecorder* recorder) { recorder_ = recorder; }
  // One event, positions in drawable pixels of a `w` x `h` picture.
  void handle(const SDL_Event& e, int w, int h, long frame);

 private:
  int finger(SDL_FingerID id);
  void down(long frame, int f, glm::vec2 p);
  void move(long frame, int f, glm::vec2 p);
  void up(long frame, int f);

  TouchTracker& touches_;
  InputRecorder* recorder_ = nullptr;
  std::vector<SDL_FingerID> ids_;
};

// The back key (Escape, or the Android back button) from key events. A press
// whose down and up both come between two frames still reads as held in the
// next frame; a key really held stays held.
class BackKey {
 public:
  void handle(const SDL_Event& e);
  // Whether the key counts as held in the frame about to run.
  bool frame();

 private:
  bool held_ = false;
  bool pressed_ = false;  // went down since the last frame
};

}  // namespace pb
