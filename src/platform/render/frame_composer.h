#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/render/draw_command.h"

namespace pb {

class DrawTarget;

// Turns each frame's draw commands into as little drawing as shows them:
//   - a frame that would look exactly like the last one drawn is not drawn;
//   - what stood still for a while and is covered by nothing that moves is
//     composed once into a cached layer; a frame then copies that layer and
//     draws the moving things only;
//   - while one camera slides (the menu under a finger), the layer holds
//     what stands still in that camera's world, a little wider than the
//     screen, and is copied with the camera's offset;
//   - on a target that keeps its pixels, only the places where something
//     changed are drawn again: each one the layer, then every moving thing
//     that reaches into it, held inside it.
// Works on commands and rectangles alone; the target does the drawing.
class FrameComposer {
 public:
  // A camera as drawn in a frame: where the world's origin lands on the
  // screen and the pixels per world unit along the world's x and y.
  struct View {
    const void* camera;
    glm::vec2 origin, ax, ay;
  };
  // What a frame draws, filled anew for each frame before draw().
  struct Frame {
    std::vector<DrawCommand> commands;
    std::vector<int> order;   // indices of commands, in draw order
    std::vector<View> views;  // the cameras that drew
    std::vector<int> viewOf;  // per command, its view (-1: none, the screen's own)
  };

  // The target is not owned and outlives the composer.
  explicit FrameComposer(DrawTarget& target) : target_(target) {}

  Frame& frame() { return now_; }
  // Draws the frame on a screen of `screen` pixels unless it would look
  // exactly like the last one drawn (then false and nothing is drawn), or
  // always with `force`.
  bool draw(glm::ivec2 screen, bool force);
  // Draw commands taken from the cached layer in the last drawn frame.
  int layeredCommands() const { return int(layerKeys_.size()); }
  // Pixels drawn again in the last drawn frame (all of them for a whole frame).
  long redrawnPixels() const { return redrawn_; }
  // After the drawing device was lost: the layer goes, the next frame is
  // drawn whole.
  void deviceReset();

 private:
  // Who drew a command, and which of its commands it was.
  struct Key {
    const void* source;
    int part;
    auto operator<=>(const Key&) const = default;
  };
  struct Seen {
    Key key;
    int index;  // in its frame's commands
    int still;  // frames it has looked the same in its camera's world
  };

  static std::vector<Seen>::const_iterator findSeen(const std::vector<Seen>& seen, Key key);
  bool sameAsLast() const;
  void countStill();
  void findShifts();
  // How far a camera's picture, or a command's, slid since the last drawn
  // frame (NaN: it changed otherwise, or the camera is new).
  glm::vec2 shiftOfCamera(const void* camera) const;
  glm::vec2 shiftOf(int command) const;
  void chooseLayer(glm::ivec2 screen);
  void pickLayer(const void* view);
  void drawWhole(glm::ivec2 screen);
  // The moving things are the same, in the same order, as in the last frame.
  bool sameMovingThings() const;
  // dirty_: the places where a moving thing changed, old and new, joined.
  void findChangedPlaces();
  bool drawChanges();
  bool composeLayer(glm::ivec2 screen);

  DrawTarget& target_;
  // This frame's and the last drawn frame's commands, draw order and views.
  Frame now_, last_;
  std::vector<Seen> seen_, lastSeen_;        // sorted by key
  std::vector<char> inLayer_, lastInLayer_;  // per position in the order
  std::vector<PixelRect> dirty_;
  std::vector<PixelRect> moving_;
  std::vector<Key> layerKeys_;     // what the layer holds, in draw order
  std::vector<Key> composedKeys_;  // what the layer was made of
  // How far each camera's picture moved since the last drawn frame (NaN: it
  // changed otherwise, as in a zoom).
  std::vector<glm::vec2> shifts_;
  bool layerHeld_ = false;
  glm::ivec2 layerSize_{0};
  // The camera the layer slides with (none: it stands on the screen), which
  // one it was composed for, and where its top left is on the screen now
  // and in the last drawn frame.
  const void* layerView_ = nullptr;
  const void* composedView_ = nullptr;
  glm::ivec2 layerOrigin_{0}, lastLayerOrigin_{0};
  glm::ivec2 margin_{0};  // the layer's width beyond the screen on each side
  long drawnFrames_ = 0;
  long lastSlide_ = -1000;  // drawn frame in which a camera last slid
  glm::ivec2 lastScreen_{0};
  bool drawnOnce_ = false;
  bool lastLayered_ = false;
  long redrawn_ = 0;
};

}  // namespace pb
