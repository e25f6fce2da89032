#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/render/canvas.h"
#include "platform/render/drawables.h"
#include "platform/render/frame_composer.h"
#include "platform/render/render_backend.h"

namespace pb {

class Camera;
class Engine;
class Widget;

// Draws the scene with a drawing back-end (render/sdl/ holds one): each
// camera in depth order, world sprites, shapes and particle puffs sorted far
// to near, then the widgets of the "GUICam" camera, then diagnostic texts,
// all taken from the engine's list of what draws (drawables.h). The frame's
// draw commands go to a FrameComposer, which draws as little as shows them
// (an unchanged frame not at all, what stands still from a cached layer,
// only the changed places where the picture keeps its pixels).
class Renderer {
 public:
  Renderer(Engine& engine, std::unique_ptr<RenderBackend> backend);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws a frame unless it would look exactly like the last one drawn (then
  // false and nothing happens), or always with `force`. Does not present.
  bool draw(bool force = false);
  // Draw commands taken from the cached layer in the last drawn frame.
  int layeredCommands() const;
  // Pixels drawn again in the last drawn frame (all of them for a whole frame).
  long redrawnPixels() const;
  // After the drawing device was lost: every texture is made again.
  void deviceReset();
  TextureCache& textures();

  struct Pending;  // a world thing waiting to be sorted by depth

 private:
  // This frame's draw commands, draw order and cameras, into the composer's frame.
  void collect();
  // The interface camera's widgets by depth; a world camera's things far to near.
  void collectWidgets(const Camera& gui, const std::vector<Drawables::Entry>& drawn);
  void collectWorld(const Camera& cam, const std::vector<Drawables::Entry>& drawn);
  // The camera's commands, from canvas command `from` on, are marked as its.
  void endView(const Camera& cam, size_t from);
  // Canvas commands from `from` on are drawn in the order they came.
  void takeNew(size_t from);

  Engine& engine_;
  std::unique_ptr<RenderBackend> backend_;
  TextureCache& textures_;
  DrawTarget& target_;
  FrameComposer composer_;
  Canvas canvas_;
  std::vector<Pending> pending_;
  std::vector<Widget*> widgets_;
};

}  // namespace pb
