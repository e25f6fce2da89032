// How little is drawn for a frame, on commands and rectangles alone: a target
// that writes down what it is asked to do stands in for the screen.
#include "platform/render/frame_composer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/draw_target.h"

namespace pb {
namespace {

std::string text(const PixelRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
         std::to_string(r.h);
}

class RecordingTarget : public DrawTarget {
 public:
  glm::ivec2 screen{300, 200};
  bool keeps = true;
  bool layers = true;  // a layer can be had
  std::vector<std::string> calls;

  glm::ivec2 size() override { return screen; }
  bool keepsPixels() const override { return keeps; }
  void clear(const glm::vec4&) override { calls.push_back(into_ ? "clear layer" : "clear"); }
  void draw(const DrawCommand& c, glm::ivec2, bool) override {
    calls.push_back("draw " + c.key + (into_ ? " into layer" : ""));
  }
  bool holdLayer(glm::ivec2 size, bool& madeAnew) override {
    if (!layers) return false;
    if (held_ && layer_ == size) return true;
    madeAnew = held_ = true;
    layer_ = size;
    calls.push_back("make layer " + std::to_string(size.x) + "x" + std::to_string(size.y));
    return true;
  }
  bool drawIntoLayer(bool into) override {
    into_ = into;
    return true;
  }
  void copyLayer(const PixelRect& from, const PixelRect& to) override {
    calls.push_back("copy " + text(from) + " to " + text(to));
  }
  void dropLayer() override { held_ = false; }
  void clip(const PixelRect* r) override { calls.push_back(r ? "clip " + text(*r) : "unclip"); }

 private:
  bool held_ = false, into_ = false;
  glm::ivec2 layer_{0};
};

// Who draws: one address per figure.
int hill, sun, cow, hen;

DrawCommand box(const int& who, const char* key, float left, float top, float w, float h) {
  DrawCommand c;
  c.key = key;
  c.source = &who;
  c.center = {left + w * 0.5f, top + h * 0.5f};
  c.size = {w, h};
  return c;
}

class FrameComposerTest : public ::testing::Test {
 protected:
  // Runs a frame of `commands` drawn in their order, all seen by one camera
  // whose world's origin is at `origin` on the screen; returns what was drawn.
  std::vector<std::string> frame(std::vector<DrawCommand> commands, glm::vec2 origin = {0, 0},
                                 bool force = false) {
    FrameComposer::Frame& f = composer.frame();
    f.commands = std::move(commands);
    f.order.clear();
    f.viewOf.clear();
    for (size_t i = 0; i < f.commands.size(); ++i) {
      f.order.push_back(int(i));
      f.viewOf.push_back(0);
    }
    f.views = {{&camera, origin, {1, 0}, {0, 1}}};
    target.calls.clear();
    drawn = composer.draw(target.screen, force);
    return target.calls;
  }
  // The same frame `n` times; what the last one drew.
  std::vector<std::string> frames(int n, const std::vector<DrawCommand>& commands) {
    std::vector<std::string> calls;
    for (int i = 0; i < n; ++i) calls = frame(commands);
    return calls;
  }

  using Calls = std::vector<std::string>;
  RecordingTarget target;
  FrameComposer composer{target};
  int camera = 0;
  bool drawn = false;
};

TEST_F(FrameComposerTest, AnUnchangedFrameIsNotDrawnAndAStillSceneGoesIntoTheLayer) {
  const std::vector<DrawCommand> scene = {box(hill, "hill", 0, 100, 300, 100),
                                          box(cow, "cow", 40, 120, 40, 30)};
  EXPECT_EQ(frame(scene), (Calls{"clear", "draw hill", "draw cow"}));
  EXPECT_TRUE(drawn);
  EXPECT_EQ(frames(40, scene), Calls{});
  EXPECT_FALSE(drawn);
  // Forced after standing still long enough: both come from a layer.
  EXPECT_EQ(frame(scene, {0, 0}, true),
            (Calls{"make layer 300x200", "clear layer", "draw hill into layer",
                   "draw cow into layer", "copy 0,0 300x200 to 0,0 300x200"}));
  EXPECT_EQ(composer.layeredCommands(), 2);
  EXPECT_EQ(composer.redrawnPixels(), 300 * 200);
}

TEST_F(FrameComposerTest, AMovingFigureIsDrawnAgainOnlyWhereItWasAndIsOverTheLayer) {
  std::vector<DrawCommand> scene = {box(hill, "hill", 0, 100, 300, 100),
                                    box(cow, "cow", 40, 120, 40, 30)};
  frames(40, scene);
  scene[1] = box(cow, "cow", 50, 120, 40, 30);
  // The first frame with a layer draws whole: the layer without the cow.
  EXPECT_EQ(frame(scene), (Calls{"make layer 300x200", "clear layer", "draw hill into layer",
                                 "copy 0,0 300x200 to 0,0 300x200", "draw cow"}));
  scene[1] = box(cow, "cow", 60, 120, 40, 30);
  // Then only the cow's old and new place, one joined rectangle with a
  // margin of two pixels.
  EXPECT_EQ(frame(scene),
            (Calls{"clip 48,118 54x34", "copy 48,118 54x34 to 48,118 54x34", "draw cow", "unclip"}));
  EXPECT_EQ(composer.redrawnPixels(), 54 * 34);
  EXPECT_EQ(composer.layeredCommands(), 1);
}

TEST_F(FrameComposerTest, ChangedPlacesAreJoinedWhereTheyOverlap) {
  // The cow and the hen both move in the last two frames (the first of
  // them makes the layer of the hill).
  struct Case {
    const char* what;
    glm::vec2 hen[3];
    Calls drawn;
  };
  const Case cases[] = {
      {"far apart: two places",
       {{200, 40}, {200, 45}, {200, 50}},
       {"clip 48,118 54x34", "copy 48,118 54x34 to 48,118 54x34", "draw cow",
        "clip 198,43 24x29", "copy 198,43 24x29 to 198,43 24x29", "draw hen", "unclip"}},
      {"overlapping: one place",
       {{70, 110}, {70, 112}, {70, 115}},
       {"clip 48,110 54x42", "copy 48,110 54x42 to 48,110 54x42", "draw cow", "draw hen",
        "unclip"}},
  };
  for (const Case& c : cases) {
    RecordingTarget target;
    FrameComposer composer(target);
    auto run = [&](float cowLeft, glm::vec2 hen) {
      FrameComposer::Frame& f = composer.frame();
      f.commands = {box(hill, "hill", 0, 100, 300, 100), box(cow, "cow", cowLeft, 120, 40, 30),
                    box(::pb::hen, "hen", hen.x, hen.y, 20, 20)};
      f.order = {0, 1, 2};
      f.views = {{&camera, {0, 0}, {1, 0}, {0, 1}}};
      f.viewOf = {0, 0, 0};
      target.calls.clear();
      composer.draw(target.screen, false);
    };
    for (int i = 0; i < 40; ++i) run(40, c.hen[0]);
    run(50, c.hen[1]);
    run(60, c.hen[2]);
    EXPECT_EQ(target.calls, c.drawn) << c.what;
  }
}

TEST_F(FrameComposerTest, AStillThingOverSomethingMovingStaysOutOfTheLayer) {
  // The sun moves behind the hill: the hill, drawn after it, must be drawn
  // after it every frame, so it cannot be in the layer below.
  std::vector<DrawCommand> scene = {box(sun, "sun", 100, 80, 40, 40),
                                    box(hill, "hill", 0, 100, 300, 100),
                                    box(cow, "cow", 250, 20, 20, 20)};
  frames(40, scene);
  scene[0] = box(sun, "sun", 100, 78, 40, 40);
  EXPECT_EQ(frame(scene), (Calls{"make layer 300x200", "clear layer", "draw cow into layer",
                                 "copy 0,0 300x200 to 0,0 300x200", "draw sun", "draw hill"}));
}

TEST_F(FrameComposerTest, ALayerSlidesWithItsCameraAndIsNotMadeAgainWhileItSlides) {
  auto scene = [](float by) {
    return std::vector<DrawCommand>{box(hill, "hill", by, 100, 300, 100),
                                    box(cow, "cow", 40 + by, 120, 40, 30)};
  };
  frames(40, scene(0));
  // The first slide makes a layer a sixth of the screen wider on each side.
  Calls first = frame(scene(-10), {-10, 0});
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), "make layer 400x200");
  EXPECT_EQ(composer.layeredCommands(), 2);
  // Then the same layer is copied from further along.
  EXPECT_EQ(frame(scene(-20), {-20, 0}), (Calls{"copy 60,0 300x200 to 0,0 300x200"}));
  EXPECT_EQ(frame(scene(-30), {-30, 0}), (Calls{"copy 70,0 300x200 to 0,0 300x200"}));
}

TEST_F(FrameComposerTest, WithoutALayerEverythingIsDrawnOnTheScreen) {
  target.layers = false;
  std::vector<DrawCommand> scene = {box(hill, "hill", 0, 100, 300, 100),
                                    box(cow, "cow", 40, 120, 40, 30)};
  frames(40, scene);
  scene[1] = box(cow, "cow", 50, 120, 40, 30);
  EXPECT_EQ(frame(scene), (Calls{"clear", "draw hill", "draw cow"}));
  EXPECT_EQ(composer.layeredCommands(), 0);
  EXPECT_EQ(composer.redrawnPixels(), 300 * 200);
}

TEST_F(FrameComposerTest, AfterTheDeviceWasLostTheNextFrameIsWholeAndTheLayerMadeAnew) {
  std::vector<DrawCommand> scene = {box(hill, "hill", 0, 100, 300, 100),
                                    box(cow, "cow", 40, 120, 40, 30)};
  frames(40, scene);
  frame(scene, {0, 0}, true);
  composer.deviceReset();
  Calls again = frame(scene);
  EXPECT_TRUE(drawn);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.front(), "make layer 300x200");
}

}  // namespace
}  // namespace pb
