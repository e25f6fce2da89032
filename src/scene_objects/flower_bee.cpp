/*
 * Sends a bee to a random flower on a tap or a trigger contact, directly or past a random air
 * point. Every choice goes through SetNextTarget(), which fills target_, airPoint_ and flying_;
 * update() then reads them each frame to pick the clip and take one step. The air point, while
 * set, takes precedence over the flower.
 */
#include "scene_objects/flower_bee.h"

#include "platform/anim/sprite_animator.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"
#include "platform/input/hit_test.h"
#include "platform/services/random.h"

namespace pb {

PB_COMPONENT_AS(FlowerBee, "beefly") {
  // The quoted names are what scene data uses and differ from some members: "flowersCountainer"
  // fills flowers.
  c.field("flowersCountainer", &FlowerBee::flowers)
      .field("AirPointCountainer", &FlowerBee::airPoints)
      .clip<SpriteAnimator>("StartClipName", &FlowerBee::StartClipName)
      .clip<SpriteAnimator>("DoneClipName", &FlowerBee::DoneClipName)
      .field("XposChange", &FlowerBee::XposChange)
      .field("YposChange", &FlowerBee::YposChange)
      .check(&FlowerBee::checkScene);
}

namespace {
constexpr float kStep = 2.0f;         // units per frame
constexpr float kAirReached = 20.0f;  // an air point counts as passed this close
constexpr float kLanded = 5.0f;       // the flight ends this close to the landing point

void requireChildren(const ObjectRef& container, const char* name) {
  if (!container) throw FieldError(std::string("needs its ") + name);
  if (container->children().empty())
    throw FieldError(std::string(name) + " '" + container->path() + "' has no children");
}
}  // namespace

void FlowerBee::checkScene() const {
  // The messages give the scene's field name, not the member's, so the faulty entry can be found
  // there.
  requireChildren(flowers, "flowersCountainer");
  requireChildren(airPoints, "AirPointCountainer");
}

void FlowerBee::start() {
  TapFigure::start();
  flying_ = false;
  // Starting with the target at its own position leaves the bee at rest.
  target_ = gameObject().position();
  airPoint_ = glm::vec3(0.0f);
}

void FlowerBee::update() {
  TapSelect();
  PlayAnimation();
  Fly();
}

void FlowerBee::TapSelect() {
  forEachTouchOn(engine(), self(), [&](const Touch& t) { TapSelect(t.position); });
}

void FlowerBee::tapped(GameObject& hit) {
  auto* anim = hit.get<SpriteAnimator>();
  // The target changes on every tap, so a tap in mid-flight redirects the bee even though the
  // running clip and sound are left alone.
  SetNextTarget();
  if (anim && !anim->isPlaying()) {
    anim->playDefault();
    if (auto* sound = hit.get<SoundSource>()) sound->play();
  }
}

void FlowerBee::SetNextTarget() {
  if (engine().random().range(0, 2) == 0) {
    UpdateNextFlowerPos();
    airPoint_ = glm::vec3(0.0f);
  } else {
    // Both points are drawn now; the flower is kept in target_ until the air point has been
    // passed.
    UpdateNextAirPos();
    UpdateNextFlowerPos();
  }
  flying_ = true;
  ++targetsChosen_;
}

void FlowerBee::UpdateNextFlowerPos() {
  GameObject* meadow = flowers.get();
  if (!meadow || meadow->children().empty()) return;
  const int n = static_cast<int>(meadow->children().size());
  // Local coordinates serve as scene coordinates here, which holds for a container at the origin
  // without turn or scale. The offsets shift the landing point: a flower at (40, 10, 0) with
  // changes of -5 and 8 gives (35, 18, -2).
  const glm::vec3 p = meadow->children()[engine().random().range(0, n)]->localPosition();
  target_ = {p.x + float(XposChange), p.y + float(YposChange), p.z - 2.0f};
}

void FlowerBee::UpdateNextAirPos() {
  GameObject* air = airPoints.get();
  if (!air || air->children().empty()) return;
  const int n = static_cast<int>(air->children().size());
  const glm::vec3 p = air->children()[engine().random().range(0, n)]->localPosition();
  // A result near (0, 0, 0) would count as no air point, so no child may sit at about (0, 0, 1).
  airPoint_ = {p.x, p.y, p.z - 1.0f};
}

void FlowerBee::PlayAnimation() {
  auto* anim = gameObject().get<SpriteAnimator>();
  if (!anim) return;
  // While the flight lasts, the clip and the buzz start again each time the animator falls idle.
  if (flying_ && !anim->isPlaying()) {
    anim->play(StartClipName);
    // Buzzing on the way; the name came with the tap.
    if (auto* sound = gameObject().get<SoundSource>()) sound->playCall();
  }
  if (!anim->isPlaying() && !DoneClipName.empty()) anim->play(DoneClipName);
}

void FlowerBee::face(bool halfTurn) {
  // The half turn about the vertical axis is the raw quaternion (0, 1, 0, 0).
  const glm::quat q = halfTurn ? rawQuaternion(0, 1, 0, 0) : glm::quat(1, 0, 0, 0);
  if (gameObject().localRotation() != q) gameObject().setLocalRotation(q);
}

void FlowerBee::Fly() {
  GameObject& bee = gameObject();
  const glm::vec3 here = bee.position();
  if (!nearlyEqual(airPoint_, glm::vec3(0.0f))) {
    // The half turn is used when the goal lies to the right, that is at a larger x.
    face(here.x - airPoint_.x < 0);
    // The step is a fixed 2 units a frame, so the flight's speed follows the frame rate.
    const glm::vec3 next = stepToward(here, airPoint_, kStep);
    if (next != here) bee.setPosition(next);
    // Passing within 20 units is enough; zeroing the point lets the next frame head for the
    // flower.
    if (glm::distance(next, airPoint_) <= kAirReached) airPoint_ = glm::vec3(0.0f);
    return;
  }
  const float d = here.x - target_.x;
  // A bee less than one unit to the right of its target keeps its facing, which avoids flicker at
  // the landing point.
  if (d < 0)
    face(true);
  else if (d > 1)
    face(false);
  const glm::vec3 next = stepToward(here, target_, kStep);
  if (next != here) bee.setPosition(next);
  // From here a trigger can start a new flight, although the bee still glides the last 5 units or
  // less.
  if (glm::distance(next, target_) <= kLanded) flying_ = false;
}

void FlowerBee::onTriggerEntered(GameObject&) {
  // During a flight the chosen target stands, whatever the bee passes through.
  if (!flying_) SetNextTarget();
}

}  // namespace pb
