/*
 * Turns taps and held presses into progress on a sprite's fill amount, which is itself the only
 * store of that progress. A hold adds fill with each charging event, while a tap starts the
 * ClickCharge routine; the end of a hold and the end of a burst both start RemoveCharges. OnCharge
 * ties them together: filling sets it, and a running drain gives up once it sees it set.
 */
#include "parent_area/ui_filled_button.h"

#include "parent_area/fingers_on.h"
#include "platform/audio/sound_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/input/camera.h"
#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"
#include "platform/ui/ui_sprite.h"

namespace pb {

PB_COMPONENT(UIFilledButton) {
  c.field("mySprite", &UIFilledButton::mySprite)
      .field("Click1", &UIFilledButton::Click1)
      .field("Click2", &UIFilledButton::Click2)
      .field("onChargingDone", &UIFilledButton::onChargingDone);
}

namespace {
constexpr float kTapDone = 0.9f;    // a tap finding at least this much completes
constexpr float kHoldDone = 0.99f;  // a held press reaching this completes
constexpr float kHoldRate = 2.0f;   // fill per second of a held press
constexpr float kStep = 0.01f;      // fill per burst or drain step
constexpr double kStepTime = 0.01;  // seconds per step (at least a frame)
constexpr int kBurstSteps = 29;
}  // namespace

void UIFilledButton::start() {
  // The last UI camera in the platform's list.
  for (Camera* c : Camera::all(engine()))
    if (c->gameObject().tag() == kGuiCameraTag) GUICamera = c->gameObject().ref();
  if (!GUICamera) engine().log().error(gameObject().path() + ": no camera tagged GUICam");
}

void UIFilledButton::onEnable() {
  gestures_.listen(&GestureHub::multiTap, &UIFilledButton::OnMultiTap)
      .listen(&GestureHub::charging, &UIFilledButton::OnCharging)
      .listen(&GestureHub::chargeEnd, &UIFilledButton::OnChargeEnd);
}

void UIFilledButton::onDisable() { gestures_.withdraw(); }

UISprite* UIFilledButton::bar() const { return mySprite ? mySprite->get<UISprite>() : nullptr; }

float UIFilledButton::fill() const {
  UISprite* b = bar();
  // Without a bar the fill reads 0, so neither a tap nor a hold can ever complete.
  return b ? b->shownFill() : 0.0f;
}

void UIFilledButton::setFill(float amount) {
  if (UISprite* b = bar()) b->setFillAmount(amount);
}

bool UIFilledButton::hits(glm::vec2 screen) {
  Camera* camera = GUICamera ? GUICamera->get<Camera>() : nullptr;
  if (!camera) return false;
  return hitTest(engine().service<PhysicsWorld>(), *camera, screen, HitVariant::Collider) ==
         &gameObject();
}

bool UIFilledButton::palmOn() { return fingersOn(engine(), gameObject()) > 1; }

void UIFilledButton::playOn(GameObject* object, const std::string& clip) {
  if (!object) return;
  if (auto* source = object->get<SoundSource>()) source->playOneShot(clip);
}

void UIFilledButton::complete() {
  playOn(gameObject().parent(), Click2);
  OnCharge = false;
  setFill(0.0f);
  // The callbacks run last, so they find the bar emptied and charging() false.
  runCallbacks(onChargingDone, *this);
}

void UIFilledButton::OnMultiTap(const TapEvent& tap) {
  if (!hits(tap.position) || palmOn()) return;
  // Taken before the burst, so a tap is judged by the fill it finds: at 0.87 it only adds a burst,
  // at 0.9 it completes.
  float before = fill();
  startRoutine(ClickCharge());
  playOn(&gameObject(), Click1);
  if (before >= kTapDone) complete();
}

void UIFilledButton::OnCharging(const ChargeEvent& charge) {
  if (!hits(charge.position) || palmOn()) return;
  if (fill() == 0.0f) playOn(&gameObject(), Click1);
  // Scaled by frame time, so an empty bar needs about 0.5 s of holding (0.99 / 2) at any frame
  // rate.
  setFill(fill() + kHoldRate * float(engine().clock().deltaTime));
  OnCharge = true;
  if (fill() >= kHoldDone) complete();
}

void UIFilledButton::OnChargeEnd(const ChargeEvent& charge) {
  // No palm test here, unlike in the other two handlers: a release starts the drain however many
  // fingers are down.
  if (!hits(charge.position)) return;
  OnCharge = false;
  startRoutine(RemoveCharges());
}

Routine UIFilledButton::ClickCharge() {
  for (int i = 0; i < kBurstSteps; ++i) {
    co_await seconds(kStepTime);
    // A step skipped for a palm still counts towards the 29, so the burst then adds less than
    // 0.29.
    if (palmOn()) continue;
    setFill(fill() + kStep);
    OnCharge = true;
  }
  OnCharge = false;
  startRoutine(RemoveCharges());
}

Routine UIFilledButton::RemoveCharges() {
  // The number of steps is fixed at the start: a fill of 0.29 gives 29 steps.
  double count = double(fill()) * 100.0;
  for (int i = 0; count > i; ++i) {
    co_await seconds(kStepTime);
    setFill(fill() - kStep);
    if (OnCharge) co_return;
  }
  if (!OnCharge) setFill(0.0f);
}

}  // namespace pb
