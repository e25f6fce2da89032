#pragma once

#include "platform/physics/collider.h"

namespace pb {

// A box centred on `center`, axis-aligned in its object's own space.
class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};  // full edge lengths in the object's own space

  btCollisionShape* makeShape(const glm::vec3& scale) const override;
  glm::vec3 shapeSize(const glm::vec3& scale) const override;
};

}  // namespace pb
