#include "scene_objects/delete_after_time.h"

#include "platform/class_registry.h"
#include "platform/engine.h"

namespace pb {

PB_COMPONENT(DeleteAfterTime) {
  c.field("timetodestroy", &DeleteAfterTime::timetodestroy)
      .op("DestroyAfterTimer", &DeleteAfterTime::DestroyAfterTimer);
}

void DeleteAfterTime::start() { schedule("DestroyAfterTimer", timetodestroy); }

void DeleteAfterTime::DestroyAfterTimer() { engine().destroy(gameObject()); }

}  // namespace pb
