#include <SDL_main.h>

#include <string>
#include <vector>

#include "app/player.h"

// SDL_main.h renames this to SDL_main where the platform needs it: on Android
// SDL's activity loads libmain.so and calls it.
int main(int argc, char* argv[]) {
  return pb::runPlayer(std::vector<std::string>(argv + 1, argv + argc));
}
