// Compiled the way the asset source and pictures are; it must fail on the
// last include: they sit below the engine's objects.
#include "platform/assets/asset_source.h"
#include "platform/core/engine.h"
