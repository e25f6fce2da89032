#include <SDL_main.h>

#include <string>
#include <vector>

#include "app/player.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// SDL_main.h renames this to SDL_main where the platform needs it: on Android
// SDL's activity loads libmain.so and calls it.
int main(int argc, char* argv[]) {
#if defined(__GLIBC__)
  // Pictures, sheets and drawing layers (hundreds of KiB to MiBs each) get
  // pages of their own that go back to the system when freed. Left to itself
  // the allocator raises this bound to the largest block ever freed, after
  // which such blocks stay in its heap, scattered, and the game's memory only
  // grows.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  return pb::runPlayer(std::vector<std::string>(argv + 1, argv + argc));
}
