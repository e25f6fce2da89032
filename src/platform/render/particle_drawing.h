#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace pb {

// A component drawn as small copies of one picture scattered in the world
// (a dust cloud): the renderer asks it each frame where they are.
class ParticleDrawing {
 public:
  // One particle as it is to be drawn now.
  struct Particle {
    glm::vec3 position;  // world units
    float size;          // world units
    float alpha;         // 0..1
    float rotation;      // degrees
  };

  virtual ~ParticleDrawing() = default;
  // The particles to draw this frame; none when nothing flies.
  virtual std::vector<Particle> particles() const = 0;
  // Emoji or PNG path, as for sprites.
  virtual const std::string& particlePicture() const = 0;
};

}  // namespace pb
