/*
 * Registers the Level marker, which has no fields to bind.
 */
#include "menu/level.h"

#include "platform/core/class_registry.h"

namespace pb {

PB_COMPONENT(Level) {}

}  // namespace pb
