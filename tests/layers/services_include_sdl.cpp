// Compiled the way the engine's services are; it must fail on the last
// include: the log, the locale and the folders reach SDL only through their
// back-ends in services/sdl/, which the services themselves cannot see.
#include "platform/services/app_services.h"
#include "platform/services/log.h"
#include <SDL.h>
