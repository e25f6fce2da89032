#pragma once

#include "platform/physics/collider.h"

namespace pb {

// A ball centred on `center`; its radius grows with the largest axis of the
// object's world scale.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // in the object's own space

  btCollisionShape* makeShape(const glm::vec3& scale) const override;
  glm::vec3 shapeSize(const glm::vec3& scale) const override;
};

}  // namespace pb
