#pragma once

#include <glm/glm.hpp>

#include "platform/core/object_ref.h"
#include "scene_objects/tap_figure.h"

namespace pb {

// Something that opens (a door, a gate, a lid): every tap on it flips its goal
// between where it stood when the scene started and a marker, and starts its
// sound again from the beginning. It slides toward the goal at 30 world units
// a second and stops exactly on it; a tap during travel turns it round.
class OpenDoor : public TapFigure {
 public:
  ObjectRef OpenPos;  // marker whose world position, read every frame, is the open place

  bool isOpen() const { return open_; }

  // The scene must give it its marker and a sound source.
  void checkScene() const;
  void start() override;
  void update() override;

 private:
  void tapped(GameObject& figure) override;
  glm::vec3 closedPos_{0.0f};  // world position at start
  bool open_ = false;          // goal: true the marker, false closedPos_
};

}  // namespace pb
