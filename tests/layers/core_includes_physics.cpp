// Compiled the way the engine's core is; it must fail on the last include:
// objects, components and the loader know nothing of physics (rays and
// cameras live above it).
#include "platform/core/component.h"
#include "platform/physics/ray.h"
