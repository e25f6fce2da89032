/*
 * Schedules the removal of its whole object when it starts.
 */
#include "scene_objects/delete_after_time.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"

namespace pb {

PB_COMPONENT(DeleteAfterTime) {
  c.field("timetodestroy", &DeleteAfterTime::timetodestroy)
      .op("DestroyAfterTimer", &DeleteAfterTime::DestroyAfterTimer);
}

// The call is scheduled by name, so this string must match the operation registered above.
void DeleteAfterTime::start() { schedule("DestroyAfterTimer", timetodestroy); }

void DeleteAfterTime::DestroyAfterTimer() { engine().destroy(gameObject()); }

}  // namespace pb
