/*
 * Reads the frame number and time from the owner's engine when a routine suspends.
 */
#include "platform/core/routine.h"

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace pb::detail {

std::uint64_t routineFrame(const Component& owner) { return owner.engine().clock().frame; }
double routineClock(const Component& owner) { return owner.engine().clock().time; }

}  // namespace pb::detail
