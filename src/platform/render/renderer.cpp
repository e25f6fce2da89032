/*
 * Rebuilds the list of draw commands from the engine's drawables for each frame and gives it to
 * the frame composer, which decides what is really redrawn. Every camera in turn appends its
 * commands to the canvas, and their indices go into a separate order list, so sorting never moves
 * a command. After each camera its commands are tied to its view; plain texts come last and belong
 * to none. The indices, the views and the commands describe one frame and are only valid together.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/drawables.h"
#include "platform/render/particle_drawing.h"
#include "platform/render/plain_text.h"
#include "platform/render/shape_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture_cache.h"
#include "platform/render/widget.h"

namespace pb {

// A world thing waiting to be sorted: farther (larger z) first. Its commands
// are canvas commands [first, first + count).
struct Renderer::Pending {
  float z;
  int order;
  // Place in the engine's list of drawables, the last tie-breaker.
  size_t index;
  int first;
  int count;
};

namespace {

constexpr float kPi = 3.14159265358979f;
using Pending = Renderer::Pending;

// Adds one picture command, or nothing when the sprite has no picture or is squashed flat. The
// pending entry is pushed before the command, because the number of commands at that moment is the
// index the new one gets.
void addSprite(Canvas& canvas, const SpriteRenderer& s, const Camera& cam,
               std::vector<Pending>& out, size_t index) {
  const std::string& name = s.shownPicture();
  if (name.empty()) return;
  const Picture* pic = canvas.textures().picture(name);
  if (!pic) return;
  ScreenFrame f = screenFrameOf(s.gameObject(), cam, s.frameOffset());
  float sx = glm::length(f.ax), sy = glm::length(f.ay);
  // An axis of no length has no direction to take the angle from.
  if (sx < 1e-6f || sy < 1e-6f) return;
  bool mirrored = f.mirrored();
  // A mirrored frame is drawn as a flip plus a rotation. With an x axis of (-2, 0) the direction
  // becomes (2, 0), so the angle is 0 and not 180, and the mirroring moves into flipX.
  glm::vec2 xdir = mirrored ? -f.ax : f.ax;
  float angle = std::atan2(xdir.y, xdir.x) * 180.0f / kPi - s.frameRotation();
  // A height of zero or less follows the picture's proportions: width 2 with a picture of 100 by
  // 50 pixels gives 1.
  float h = s.size.y > 0.0f ? s.size.y : s.size.x * pic->height / float(std::max(1, pic->width));
  DrawCommand c;
  c.kind = DrawCommand::Kind::Picture;
  c.key = name;
  c.center = f.center;
  c.size = {s.size.x * sx * s.frameScale().x, h * sy * s.frameScale().y};
  c.angle = angle;
  // A mirrored frame and the sprite's own flip cancel each other.
  c.flipX = mirrored != s.flipX;
  c.flipY = s.flipY;
  c.color = s.tint;
  out.push_back({s.gameObject().position().z, s.order, index, int(canvas.commands().size()), 1});
  canvas.setSource(&s);
  canvas.add(std::move(c));
}

void addShape(Canvas& canvas, const ShapeRenderer& s, const Camera& cam, std::vector<Pending>& out,
              size_t index) {
  ScreenFrame f = screenFrameOf(s.gameObject(), cam);
  // A negative red marks the bottom colour as not set, and the shape is then filled evenly.
  glm::vec4 bottom = s.bottomColor.r < 0.0f ? s.color : s.bottomColor;
  out.push_back({s.gameObject().position().z, s.order, index, int(canvas.commands().size()), 1});
  canvas.setSource(&s);
  canvas.add(shapePictureCommand(s.shape == "ellipse", s.size, s.cornerRadius, f, s.color, bottom));
}

void addParticles(Canvas& canvas, const Component& owner, const ParticleDrawing& e,
                  const Camera& cam, std::vector<Pending>& out, size_t index) {
  auto parts = e.particles();
  if (parts.empty() || !canvas.textures().picture(e.particlePicture())) return;
  // Pixels per world unit, the orthographic size being half the visible height: 1000 pixels and a
  // size of 5 give 100. The lower limit avoids a division by zero.
  float ppu = cam.pixelHeight() / (2.0f * std::max(1e-6f, cam.orthographicSize));
  // All particles of one owner are sorted as a single entry, whose count must match the commands
  // added below. The slightly smaller z draws them after the owner's own sprite, and the high
  // order puts them over most things at that same z.
  out.push_back({owner.gameObject().position().z - 0.01f, 1000, index,
                 int(canvas.commands().size()), int(parts.size())});
  canvas.setSource(&owner);
  for (auto& q : parts) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Picture;
    c.key = e.particlePicture();
    c.center = cam.worldToScreenPoint(q.position);
    c.size = glm::vec2(q.size * ppu);
    c.angle = q.rotation;
    c.color = {1.0f, 1.0f, 1.0f, q.alpha};
    canvas.add(std::move(c));
  }
}

}  // namespace

// The references are taken out of backend_, so it must stay declared before them in the class, and
// the composer and canvas after the references they are built from.
Renderer::Renderer(Engine& engine, std::unique_ptr<RenderBackend> backend)
    : engine_(engine),
      backend_(std::move(backend)),
      textures_(backend_->textures()),
      target_(backend_->target()),
      composer_(target_),
      canvas_(textures_) {
  // The callback holds this object's address, so the destructor has to take it back from the
  // engine.
  engine_.addAssetReleaser(this, [this] { textures_.releaseUnused(); });
}

Renderer::~Renderer() { engine_.removeAssetReleasers(this); }

TextureCache& Renderer::textures() { return textures_; }

int Renderer::layeredCommands() const { return composer_.layeredCommands(); }

long Renderer::redrawnPixels() const { return composer_.redrawnPixels(); }

void Renderer::deviceReset() {
  textures_.clear();
  composer_.deviceReset();
}

// Used where the order of adding is already the drawing order, as for sorted widgets and for
// texts.
void Renderer::takeNew(size_t from) {
  for (size_t k = from; k < canvas_.commands().size(); ++k) composer_.frame().order.push_back(int(k));
}

// Each camera's commands are marked with it; in software its picture is put
// on whole pixels (moved by less than half a pixel), so that when the camera
// slides, what stands in its world moves by whole pixels.
void Renderer::endView(const Camera& cam, size_t from) {
  glm::vec2 origin = cam.worldToScreenPoint({0.0f, 0.0f, 0.0f});
  FrameComposer::View v{&cam, origin, cam.worldToScreenVector({1.0f, 0.0f, 0.0f}),
                        cam.worldToScreenVector({0.0f, 1.0f, 0.0f})};
  if (target_.keepsPixels() && std::isfinite(origin.x) && std::isfinite(origin.y)) {
    // An origin at 100.3 is put at 100, and each command of this camera moves by -0.3 with it. The
    // view keeps the rounded origin, so it agrees with the moved commands.
    v.origin = glm::round(origin);
    glm::vec2 by = v.origin - origin;
    if (by != glm::vec2(0.0f))
      for (size_t k = from; k < canvas_.commands().size(); ++k) canvas_.commands()[k].moveBy(by);
  }
  FrameComposer::Frame& frame = composer_.frame();
  // Resizing fills only the new places, so the commands of earlier cameras keep their view. The
  // index written is the one the view gets in the push below, so the push must come second.
  frame.viewOf.resize(canvas_.commands().size(), int(frame.views.size()));
  frame.views.push_back(v);
}

void Renderer::collectWidgets(const Camera& gui, const std::vector<Drawables::Entry>& drawn) {
  widgets_.clear();
  for (const Drawables::Entry& d : drawn)
    if (d.kind == Drawables::Kind::Widget) widgets_.push_back(static_cast<Widget*>(d.component));
  // Stable, so widgets of equal depth keep the order of the engine's list.
  std::stable_sort(widgets_.begin(), widgets_.end(),
                   [](const Widget* a, const Widget* b) { return a->depth < b->depth; });
  size_t from = canvas_.commands().size();
  for (Widget* w : widgets_) {
    canvas_.setSource(w);
    w->draw(canvas_, gui);
  }
  takeNew(from);
}

void Renderer::collectWorld(const Camera& cam, const std::vector<Drawables::Entry>& drawn) {
  pending_.clear();
  // The list is in the objects' order, which breaks ties of depth and order.
  for (size_t i = 0; i < drawn.size(); ++i) {
    const Drawables::Entry& d = drawn[i];
    if (d.kind == Drawables::Kind::Sprite)
      addSprite(canvas_, *static_cast<SpriteRenderer*>(d.component), cam, pending_, i);
    else if (d.kind == Drawables::Kind::Shape)
      addShape(canvas_, *static_cast<ShapeRenderer*>(d.component), cam, pending_, i);
    else if (d.kind == Drawables::Kind::Particles)
      addParticles(canvas_, *d.component, *d.particles, cam, pending_, i);
  }
  std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
    if (a.z != b.z) return a.z > b.z;
    if (a.order != b.order) return a.order < b.order;
    return a.index < b.index;
  });
  std::vector<int>& order = composer_.frame().order;
  // Entries are now in drawing order; each is spread into the indices of its commands, which stay
  // in the order they were added.
  for (auto& p : pending_)
    for (int k = 0; k < p.count; ++k) order.push_back(p.first + k);
}

void Renderer::collect() {
  FrameComposer::Frame& frame = composer_.frame();
  canvas_.clear();
  frame.order.clear();
  frame.views.clear();
  frame.viewOf.clear();
  const std::vector<Drawables::Entry>& drawn = engine_.service<Drawables>().entries();
  for (Camera* cam : Camera::all(engine_)) {
    size_t from = canvas_.commands().size();
    if (cam->gameObject().tag() == kGuiCameraTag)
      collectWidgets(*cam, drawn);
    else
      collectWorld(*cam, drawn);
    endView(*cam, from);
  }
  size_t from = canvas_.commands().size();
  for (const Drawables::Entry& d : drawn) {
    if (d.kind != Drawables::Kind::Text) continue;
    auto* t = static_cast<PlainText*>(d.component);
    canvas_.setSource(t);
    t->draw(canvas_);
  }
  takeNew(from);
  // What no camera has claimed, the texts just added, gets -1 for no view.
  frame.viewOf.resize(canvas_.commands().size(), -1);
  // Exchanges the two lists instead of copying. From here on the indices in the order list refer
  // to the frame's commands, so nothing may be collected after this.
  canvas_.commands().swap(frame.commands);
}

bool Renderer::draw(bool force) {
  collect();
  // Comes after collecting, so what was looked up there counts as used in the frame now ending.
  // Commands name their pictures by key, so a texture dropped here can be made again while
  // drawing.
  textures_.endFrame();
  return composer_.draw({engine_.input().screenWidth, engine_.input().screenHeight}, force);
}

}  // namespace pb
