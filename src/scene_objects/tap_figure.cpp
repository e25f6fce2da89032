/*
 * Connects the tap stream to a figure: each tap heard while it is enabled is hit-tested at its
 * screen point, and just a hit on its own object reaches tapped().
 */
#include "scene_objects/tap_figure.h"

#include "platform/input/gesture_hub.h"
#include "platform/input/hit_test.h"

namespace pb {

void TapFigure::onEnable() { gestures_.listen(&GestureHub::multiTap, &TapFigure::OnShortTap); }

void TapFigure::onDisable() { gestures_.withdraw(); }

void TapFigure::start() { self_ = &gameObject(); }

void TapFigure::OnShortTap(const TapEvent& tap) { TapSelect(tap.position); }

void TapFigure::TapSelect(glm::vec2 pos) {
  GameObject* hit = hitTestBody(engine(), pos);
  if (hit && self_ == hit) tapped(*hit);
}

}  // namespace pb
