// The window's pacing on a clock the test holds: when each frame is due and
// how much game time it counts as.
#include "app/frame_pacer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pb {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Frames that ran a frame's time apart, each asking for its next change in
// the given seconds (0: the next frame); returns when the last one started.
double runFrames(FramePacer& pacer, const std::vector<double>& asked) {
  double t = 100.0;
  for (double next : asked) {
    pacer.start(t, 60);
    pacer.ran(next);
    t += kFrame;
  }
  return t - kFrame;
}

TEST(FramePacer, TheFirstFrameRunsAtOnceAndCountsAsOneFrame) {
  FramePacer pacer;
  EXPECT_LE(pacer.due(60, false, false), 0.0);
  EXPECT_DOUBLE_EQ(pacer.start(5000.0, 60), kFrame);
  FramePacer thirty;
  EXPECT_DOUBLE_EQ(thirty.start(5000.0, 30), 1.0 / 30.0);
}

TEST(FramePacer, TheNextFrameIsDueAtTheFrameRateUntilTheGameRests) {
  struct Case {
    const char* what;
    std::vector<double> asked;  // each frame's next change
    bool mustDraw, input;
    std::optional<double> fixedDt;
    double after;  // seconds from the last frame to the next
  };
  const Case cases[] = {
      {"moving", {0.0, 0.0}, false, false, {}, kFrame},
      {"one frame without a next one is no rest yet", {0.0, 2.0}, false, false, {}, kFrame},
      {"at rest: the next change", {2.0, 0.2}, false, false, {}, 0.2},
      {"at rest: a far change waits at most half a second", {2.0, 9.0}, false, false, {}, 0.5},
      {"at rest: never sooner than a frame", {2.0, 0.001}, false, false, {}, kFrame},
      {"at rest, a picture that must be drawn", {2.0, 2.0}, true, false, {}, kFrame},
      {"at rest, input came", {2.0, 2.0}, false, true, {}, kFrame},
      {"a fixed frame time never rests", {2.0, 2.0}, false, false, 0.01, kFrame},
      {"moving again after a rest", {2.0, 2.0, 0.0}, false, false, {}, kFrame},
  };
  for (const Case& c : cases) {
    FramePacer pacer(c.fixedDt);
    double last = runFrames(pacer, c.asked);
    EXPECT_NEAR(pacer.due(60, c.mustDraw, c.input) - last, c.after, 1e-9) << c.what;
  }
}

TEST(FramePacer, AFrameCountsTheTimeSinceTheLastClampedUnlessTheGameRested) {
  struct Case {
    const char* what;
    std::vector<double> asked;
    double gap;  // seconds from the last frame to this one
    std::optional<double> fixedDt;
    double dt;
  };
  const Case cases[] = {
      {"a frame late", {0.0}, 0.05, {}, 0.05},
      {"a busy machine's long frame is clamped", {0.0}, 0.3, {}, 0.1},
      {"after a rest all of it is game time", {2.0, 2.0}, 0.5, {}, 0.5},
      {"after a rest, clamped a frame beyond it", {2.0, 2.0}, 3.0, {}, 0.6},
      {"a fixed frame time", {0.0}, 0.3, 0.01, 0.01},
  };
  for (const Case& c : cases) {
    FramePacer pacer(c.fixedDt);
    double last = runFrames(pacer, c.asked);
    EXPECT_NEAR(pacer.start(last + c.gap, 60), c.dt, 1e-9) << c.what;
  }
}

TEST(FramePacer, TimeInTheBackgroundIsNoGameTime) {
  FramePacer pacer;
  double last = runFrames(pacer, {0.0, 0.0});
  pacer.hold(last + 30.0);
  EXPECT_NEAR(pacer.due(60, false, false), last + 30.0 + kFrame, 1e-9);
  EXPECT_NEAR(pacer.start(last + 30.02, 60), 0.02, 1e-9);
}

}  // namespace
}  // namespace pb
