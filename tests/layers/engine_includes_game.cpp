// Compiled the way engine files are; it must fail on the second include,
// because the engine's include root holds no game code.
#include "platform/services/log.h"
#include "shell/level_handoff.h"
