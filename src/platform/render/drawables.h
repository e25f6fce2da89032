#pragma once

#include <cstdint>
#include <vector>

namespace pb {

class Component;
class Engine;
class ParticleDrawing;

// The components that draw, each on the list while it runs: a drawing
// component adds itself when it is enabled and goes when it is disabled, so
// a frame is drawn from this list rather than from a look at every component
// of every object. The kind says which drawing component an entry is (the
// renderer draws each kind in its own way).
class Drawables {
 public:
  enum class Kind : std::uint8_t {
    Sprite,     // SpriteRenderer, in the world
    Shape,      // ShapeRenderer, in the world
    Particles,  // a ParticleDrawing, in the world
    Widget,     // a UI widget, drawn by the interface camera
    Text,       // PlainText, over everything
  };
  struct Entry {
    Component* component;
    Kind kind;
    ParticleDrawing* particles;  // the component's, for Kind::Particles
  };

  explicit Drawables(Engine&) {}

  // For a drawing component's onEnable and onDisable.
  static void add(Component& c, Kind kind, ParticleDrawing* particles = nullptr);
  static void remove(Component& c);

  // Every running drawing component, in the order of the engine's objects
  // and, on one object, of its components.
  const std::vector<Entry>& entries();

 private:
  std::vector<Entry> entries_;
  bool sorted_ = true;
};

}  // namespace pb
