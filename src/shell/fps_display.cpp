/*
 * Averages frame rates over a countdown and writes the mean to the object's text each time it runs
 * out, then starts a new span.
 */
#include "shell/fps_display.h"

#include <cstdio>

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/render/plain_text.h"

namespace pb {

PB_COMPONENT(FpsDisplay) {}

void FpsDisplay::start() {
  if (!gameObject().get<PlainText>()) {
    engine().log().info("FpsDisplay needs a text component on " + gameObject().path());
    // Without a text there is nothing to write to, so the component switches itself off.
    setEnabled(false);
    return;
  }
  timeleft = updateInterval;
}

void FpsDisplay::update() {
  double dt = engine().clock().deltaTime;
  timeleft -= float(dt);
  // A frame of no length has no rate; it would make the mean infinite.
  if (dt > 0.0) {
    accum += engine().app().timeScale / float(dt);
    frames += 1.0f;
  }
  if (timeleft > 0.0f) return;
  if (frames > 0.0f) {
    char text[64];
    // This averages rates, not time: frames of 0.01 s and 0.04 s give (100 + 25) / 2 = 62.50.
    std::snprintf(text, sizeof text, "FrameRate = %.2f", accum / frames);
    if (auto* t = gameObject().get<PlainText>()) t->text = text;
  }
  accum = 0.0f;
  frames = 0.0f;
  timeleft = updateInterval;
}

}  // namespace pb
