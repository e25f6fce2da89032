// Compiled the way the asset source and the picture codec are; it must fail
// on the include: SDL is reached only from the back-end folders (*/sdl/) and
// the player.
#include <SDL.h>
