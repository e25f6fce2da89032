/*
 * Turns SDL's application events into engine calls, with one flag pairing each pause with its
 * resume and a second holding the redraw request until it is taken.
 */
#include "app/app_lifecycle.h"

#include <SDL.h>

#include "platform/audio/audio_mixer.h"
#include "platform/core/engine.h"
#include "platform/services/preferences.h"

namespace pb {

void setPlatformHints() {
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
}

bool AppLifecycle::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      toBackground();
      return true;
    // Handled but not acted on: the sound stays paused until DIDENTERFOREGROUND.
    case SDL_APP_WILLENTERFOREGROUND:
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      toForeground();
      return true;
    case SDL_APP_LOWMEMORY:
      engine_.releaseUnusedAssets();
      return true;
    case SDL_APP_TERMINATING:
      engine_.prefs().save();
      return true;
    default:
      return false;
  }
}

void AppLifecycle::toBackground() {
  // Both WILLENTERBACKGROUND and DIDENTERBACKGROUND lead here, so the second one must not pause
  // and save again.
  if (background_) return;
  background_ = true;
  engine_.service<AudioMixer>().pause();
  engine_.prefs().save();
}

void AppLifecycle::toForeground() {
  if (!background_) return;
  background_ = false;
  redraw_ = true;
  engine_.service<AudioMixer>().resume();
}

bool AppLifecycle::takeRedraw() {
  bool r = redraw_;
  redraw_ = false;
  return r;
}

}  // namespace pb
