/*
 * Moves a figure along the children of Route while its sprite animator plays, then destroys it or
 * sends it round again.
 */
#include "scene_objects/start_run.h"

#include "platform/anim/sprite_animator.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"
#include "platform/services/random.h"

namespace pb {

PB_COMPONENT(StartRun) {
  c.field("Route", &StartRun::Route).field("DestroyAfterMove", &StartRun::DestroyAfterMove);
}

namespace {
constexpr float kReached = 20.0f;  // a waypoint this close counts as reached
}

// The speed is a step per update, not per second: a draw of 0.5 gives 3 units a frame.
void StartRun::start() { speed_ = 1.5f + 3.0f * engine().random().value(); }

void StartRun::update() {
  auto* anim = gameObject().get<SpriteAnimator>();
  if (!anim || !anim->isPlaying()) return;  // the figure waits where it is
  GameObject* route = Route.get();
  // An unset or empty route gives 0, which counts as a finished route at once.
  const int n = route ? static_cast<int>(route->children().size()) : 0;
  if (waypoint_ < n) {
    GameObject& figure = gameObject();
    const glm::vec3 here = figure.position();
    const glm::vec3 waypoint = route->children()[waypoint_]->position();
    if (glm::distance(here, waypoint) <= kReached)
      ++waypoint_;
    else
      figure.setPosition(stepToward(here, waypoint, speed_));
    return;
  }
  if (DestroyAfterMove)
    engine().destroy(gameObject());
  else
    waypoint_ = 0;
}

}  // namespace pb
