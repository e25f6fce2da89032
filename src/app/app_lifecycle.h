#pragma once

union SDL_Event;

namespace pb {

class Engine;

// SDL's hints for the game on a tablet: landscape orientations only, the
// Android back button delivered to the game as its back key, and no screen
// saver while playing. Set before SDL starts its video.
void setPlatformHints();

// What the game does when the system sends it to the background and brings
// it back, and when memory runs low (SDL's application events, which on a
// tablet come from the activity's life):
//   to the background: the sound pauses, the preferences are saved, and the
//     frame loop stops (the driver waits for events instead of running frames)
//   back to the foreground: the sound resumes and the next frame is drawn
//     whole, whatever the drawing cache thinks
//   low memory: pictures and sounds nothing uses are freed
class AppLifecycle {
 public:
  explicit AppLifecycle(Engine& engine) : engine_(engine) {}
  // Handles one event; true when it was one of the application events.
  bool handle(const SDL_Event& e);
  // While true the driver runs no frames and draws nothing.
  bool inBackground() const { return background_; }
  // True once after returning to the foreground: draw the next frame whole.
  bool takeRedraw();

 private:
  void toBackground();
  void toForeground();

  Engine& engine_;
  bool background_ = false;
  bool redraw_ = false;
};

}  // namespace pb
