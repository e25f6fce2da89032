/*
 * Flies a bee to a random flower when it is tapped or something enters its trigger, half the time
 * by way of a random air point. Taps arrive both from the gesture hub and from the touches polled
 * in update(), and both end in SetNextTarget(). That sets the shared state, a landing point, an
 * optional air point and the flying flag, which Fly() and PlayAnimation() then act on frame by
 * frame.
 */
#include "scene_objects/beefly.h"

#include "platform/anim/sprite_animator.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"

namespace pb {

PB_COMPONENT(beefly) {
  c.field("flowersCountainer", &beefly::flowersCountainer)
      .field("AirPointCountainer", &beefly::AirPointCountainer)
      .clip<SpriteAnimator>("StartClipName", &beefly::StartClipName)
      .clip<SpriteAnimator>("DoneClipName", &beefly::DoneClipName)
      .field("XposChange", &beefly::XposChange)
      .field("YposChange", &beefly::YposChange)
      .check(&beefly::checkScene);
}

namespace {
constexpr float kStep = 2.0f;         // units per frame
constexpr float kAirReached = 20.0f;  // an air point counts as passed this close
constexpr float kLanded = 5.0f;       // the flight ends this close to the landing point

void requireChildren(const ObjectRef& container, const char* name) {
  // The reference is tested first because the next test reads through it.
  if (!container) throw FieldError(std::string("needs its ") + name);
  if (container->children().empty())
    throw FieldError(std::string(name) + " '" + container->path() + "' has no children");
}
}  // namespace

void beefly::checkScene() const {
  requireChildren(flowersCountainer, "flowersCountainer");
  requireChildren(AirPointCountainer, "AirPointCountainer");
}

void beefly::onEnable() { gestures(engine()).multiTap.subscribe(*this, &beefly::OnShortTap); }

void beefly::onDisable() {
  // The hub is looked up with findService and tested, so disabling the bee also works when there
  // is no hub left to withdraw from.
  if (auto* hub = engine().findService<GestureHub>())
    hub->multiTap.withdraw(*this, &beefly::OnShortTap);
}

void beefly::start() {
  me = &gameObject();
  flying_ = false;
  // With its own position as the target the bee stays put until a flower is chosen.
  TargetPosition = gameObject().position();
  AirPosition = glm::vec3(0.0f);
}

void beefly::update() {
  // Taps come first, so a flight they start gets its clip and its first step in the same frame.
  TapSelect();
  PlayAnimation();
  Fly();
}

void beefly::OnShortTap(const TapEvent& tap) { TapSelect(tap.position); }

void beefly::TapSelect() {
  forEachTouchOn(engine(), me.get(), [&](const Touch& t) { TapSelect(t.position); });
}

void beefly::TapSelect(glm::vec2 pos) {
  GameObject* hit = hitTestBody(engine(), pos);
  if (!hit || !(me == hit)) return;
  auto* anim = hit->get<SpriteAnimator>();
  // Every hit picks a new target, even in mid-flight; only the clip and sound wait until no clip
  // is playing.
  SetNextTarget();
  if (anim && !anim->isPlaying()) {
    anim->playDefault();
    if (auto* sound = hit->get<SoundSource>()) sound->play();
  }
}

void beefly::SetNextTarget() {
  if (engine().random().range(0, 2) == 0) {
    UpdateNextFlowerPos();
    // A zero air point means "no detour"; clearing it also drops one left from an interrupted
    // flight.
    AirPosition = glm::vec3(0.0f);
  } else {
    UpdateNextAirPos();
    UpdateNextFlowerPos();
  }
  flying_ = true;
  ++targetsChosen_;
}

// Without flowers the old target stays. The child's local position is used as a scene position, so
// the container has to sit unturned and unscaled at the origin for the two to agree. A flower at
// (100, 50, 0) with changes of 10 and 20 gives the target (110, 70, -2).
void beefly::UpdateNextFlowerPos() {
  GameObject* flowers = flowersCountainer.get();
  if (!flowers || flowers->children().empty()) return;
  const int n = static_cast<int>(flowers->children().size());
  const glm::vec3 p = flowers->children()[engine().random().range(0, n)]->localPosition();
  TargetPosition = {p.x + float(XposChange), p.y + float(YposChange), p.z - 2.0f};
}

void beefly::UpdateNextAirPos() {
  GameObject* air = AirPointCountainer.get();
  if (!air || air->children().empty()) return;
  const int n = static_cast<int>(air->children().size());
  const glm::vec3 p = air->children()[engine().random().range(0, n)]->localPosition();
  // The result must not come out near (0, 0, 0), which Fly() reads as no detour: a child at (0, 0,
  // 1) would be skipped.
  AirPosition = {p.x, p.y, p.z - 1.0f};
}

void beefly::PlayAnimation() {
  auto* anim = gameObject().get<SpriteAnimator>();
  if (!anim) return;
  if (flying_ && !anim->isPlaying()) {
    anim->play(StartClipName);
    if (auto* sound = gameObject().get<SoundSource>()) sound->play();
  }
  // Asked again, so the done clip does not replace a start clip that has just begun.
  if (!anim->isPlaying() && !DoneClipName.empty()) anim->play(DoneClipName);
}

void beefly::face(bool halfTurn) {
  // The half turn about the vertical axis is the raw quaternion (0, 1, 0, 0).
  const glm::quat q = halfTurn ? rawQuaternion(0, 1, 0, 0) : glm::quat(1, 0, 0, 0);
  if (gameObject().localRotation() != q) gameObject().setLocalRotation(q);
}

void beefly::Fly() {
  GameObject& bee = gameObject();
  const glm::vec3 here = bee.position();
  if (!nearlyEqual(AirPosition, glm::vec3(0.0f))) {
    face(here.x - AirPosition.x < 0);
    const glm::vec3 next = stepToward(here, AirPosition, kStep);
    if (next != here) bee.setPosition(next);
    if (glm::distance(next, AirPosition) <= kAirReached) AirPosition = glm::vec3(0.0f);
    // The flower leg waits for a later frame, and flying_ cannot end while an air point is
    // pending.
    return;
  }
  // Between 0 and 1 the bee keeps its facing, so it does not flip back and forth above the flower.
  const float d = here.x - TargetPosition.x;
  if (d < 0)
    face(true);
  else if (d > 1)
    face(false);
  const glm::vec3 next = stepToward(here, TargetPosition, kStep);
  if (next != here) bee.setPosition(next);
  // This ends only the flying state; later frames still move the bee over the last units to the
  // target.
  if (glm::distance(next, TargetPosition) <= kLanded) flying_ = false;
}

void beefly::onTriggerEntered(GameObject&) {
  // Triggers brushed on the way are ignored, so only a bee that has landed is sent off again.
  if (!flying_) SetNextTarget();
}

}  // namespace pb
