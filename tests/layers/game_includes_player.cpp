// Compiled the way game files are; it must fail on the last include, because
// the game's include root holds the engine and the game, not the player.
#include "platform/services/log.h"
#include "shell/level_handoff.h"
#include "app/player.h"
