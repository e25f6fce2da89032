/*
 * Hit-tests each touch and climbs from the object found through its parents, so a finger on a
 * child's collider counts for the area too.
 */
#include "parent_area/fingers_on.h"

#include "platform/core/engine.h"
#include "platform/input/hit_test.h"

namespace pb {

int fingersOn(Engine& engine, const GameObject& area, std::string_view cameraTag) {
  int n = 0;
  for (const Touch& t : engine.input().touches) {
    if (t.phase == TouchPhase::Cancelled) continue;
    for (GameObject* o = hitTestCollider(engine, t.position, cameraTag); o; o = o->parent())
      if (o == &area) {
        ++n;
        break;
      }
  }
  return n;
}

}  // namespace pb
