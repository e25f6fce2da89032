// Compiled the way the engine's services are; it must fail on the last
// include: log, preferences and clocks sit below the engine's objects, so
// the clock of the day reads game time from the frame clock, not the engine.
#include "platform/core/engine.h"
#include "platform/services/day_clock.h"
