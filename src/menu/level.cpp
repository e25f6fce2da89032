#include "menu/level.h"

#include "platform/class_registry.h"

namespace pb {

PB_COMPONENT(Level) {}

}  // namespace pb
