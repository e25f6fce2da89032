// Compiled the way physics is; it must fail on the last include: cameras and
// the hit test use physics, not the other way round.
#include "platform/input/camera.h"
#include "platform/physics/physics_world.h"
