#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/render/canvas.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace pb {

class Camera;
class Engine;
class Canvas;
class TextureCache;
class Widget;

// Draws the scene into an SDL renderer (a window's or an offscreen one): each
// camera in depth order, world sprites, shapes and particle puffs sorted far
// to near, then the widgets of the "GUICam" camera, then diagnostic texts.
// What stood still for a while and is covered by nothing that moves is
// composed once into a cached layer; a frame then draws that layer and the
// moving things only. While one camera slides (the menu under a finger),
// the layer holds what stands still in that camera's world, a little wider
// than the screen, and is copied with the camera's offset. Where the picture drawn into stays from
// frame to frame (SDL's software renderer), only the places where something changed are drawn
// again. The renderer is not owned.
class Renderer {
 public:
  Renderer(Engine& engine, SDL_Renderer* sdl);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws a frame unless it would look exactly like the last one drawn (then
  // false and nothing happens), or always with `force`. Does not present.
  bool draw(bool force = false);
  // Draw commands taken from the cached layer in the last drawn frame.
  int layeredCommands() const { return int(layerKeys_.size()); }
  // Pixels drawn again in the last drawn frame (all of them for a whole frame).
  long redrawnPixels() const { return redrawn_; }
  // After the drawing device was lost: every texture is made again.
  void deviceReset();
  TextureCache& textures();
  SDL_Renderer* sdl() const { return sdl_; }

  struct Pending;  // a world thing waiting to be sorted by depth

 private:
  // Who drew a command, and which of its commands it was.
  struct Key {
    const void* source;
    int part;
    auto operator<=>(const Key&) const = default;
  };
  struct Seen {
    Key key;
    int index;  // in its frame's canvas
    int still;  // frames it has looked the same in its camera's world
  };
  // A camera as drawn in a frame: where the world's origin lands on the
  // screen (whole pixels in software) and the pixels per world unit along
  // the world's x and y.
  struct View {
    const Camera* camera;
    glm::vec2 origin, ax, ay;
  };

  static std::vector<Seen>::const_iterator findSeen(const std::vector<Seen>& seen, Key key);
  void collect(Canvas& canvas, std::vector<int>& order);
  bool sameAsLast() const;
  void countStill();
  void findShifts();
  // How far a camera's picture, or a command's, slid since the last drawn
  // frame (NaN: it changed otherwise, or the camera is new).
  glm::vec2 shiftOfCamera(const Camera* camera) const;
  glm::vec2 shiftOf(int command) const;
  void chooseLayer(int w, int h);
  void pickLayer(const Camera* view);
  void execute();
  bool executeChanges();
  // `copies`: a picture may be drawn from a copy made in its drawn form.
  void executeOne(const DrawCommand& c, bool copies);
  bool composeLayer(int w, int h);

  Engine& engine_;
  SDL_Renderer* sdl_;
  std::unique_ptr<TextureCache> textures_;
  // This frame's and the last drawn frame's commands, and their draw order.
  Canvas current_, last_;
  std::vector<int> order_, lastOrder_;
  std::vector<Pending> pending_;
  std::vector<Widget*> widgets_;
  std::vector<Seen> seen_, lastSeen_;        // sorted by key
  std::vector<char> inLayer_, lastInLayer_;  // per position in order_, lastOrder_
  std::vector<SDL_Rect> dirty_;
  std::vector<SDL_Rect> moving_;
  std::vector<Key> layerKeys_;     // what the layer holds, in draw order
  std::vector<Key> composedKeys_;  // what the layer texture was made of
  // The cameras of this and the last drawn frame, which of them drew each
  // command (-1: none), and how far each camera's picture moved since the
  // last drawn frame (NaN: it changed otherwise, as in a zoom).
  std::vector<View> views_, lastViews_;
  std::vector<int> viewOf_, lastViewOf_;
  std::vector<glm::vec2> shifts_;
  SDL_Texture* layer_ = nullptr;
  int layerW_ = 0, layerH_ = 0;
  // The camera the layer slides with (none: it stands on the screen), which
  // one the texture was composed for, and where its top left is on the
  // screen now and in the last drawn frame.
  const Camera* layerView_ = nullptr;
  const Camera* composedView_ = nullptr;
  glm::ivec2 layerOrigin_{0}, lastLayerOrigin_{0};
  glm::ivec2 margin_{0};  // the layer's width beyond the screen on each side
  long drawnFrames_ = 0;
  long lastSlide_ = -1000;     // drawn frame in which a camera last slid
  int areaW_ = 0, areaH_ = 0;  // size of the picture being drawn into
  int lastW_ = 0, lastH_ = 0;
  bool drawnOnce_ = false;
  bool lastLayered_ = false;
  bool keepsPixels_ = false;  // what was drawn stays until drawn over
  long redrawn_ = 0;
};

}  // namespace pb
