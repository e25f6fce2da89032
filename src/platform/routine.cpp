/*
 * Reads the frame number and game time from the clock of the owner's engine.
 */
#include "platform/routine.h"

#include "platform/component.h"
#include "platform/engine.h"

namespace pb::detail {

std::uint64_t routineFrame(const Component& owner) { return owner.engine().clock().frame; }
double routineClock(const Component& owner) { return owner.engine().clock().time; }

}  // namespace pb::detail
