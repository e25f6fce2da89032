// Compiled the way the engine's core folder is; it must fail on the include:
// SDL is reached only from the back-end folders (*/sdl/) and the player.
#include <SDL.h>
