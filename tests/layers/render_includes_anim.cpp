// Compiled the way drawing is; it must fail on the last include: animations
// drive what the renderer draws through its own types, the renderer never
// includes an animation.
#include "platform/anim/particle_effect.h"
#include "platform/render/sprite_frame.h"
