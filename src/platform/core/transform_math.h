#pragma once

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pb {

// Two positions count as equal when the squared length of their difference is
// below 1e-10.
inline bool nearlyEqual(const glm::vec3& a, const glm::vec3& b) {
  glm::vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

// Moves `from` straight toward `to` by at most `maxDistance`, landing exactly on
// `to` when it is closer than that.
inline glm::vec3 stepToward(const glm::vec3& from, const glm::vec3& to, float maxDistance) {
  glm::vec3 d = to - from;
  float len = glm::length(d);
  if (len <= maxDistance || len == 0.0f) return to;
  return from + d / len * maxDistance;
}

// A rotation written component by component (x, y, z, w), as scenes and some
// components do. It is normalised; the all-zero quaternion stands for no turn.
inline glm::quat rawQuaternion(float x, float y, float z, float w) {
  // Scaled down first, so that huge components do not overflow the length.
  float big = std::max(std::max(std::abs(x), std::abs(y)), std::max(std::abs(z), std::abs(w)));
  if (!(big > 0.0f) || !std::isfinite(big)) return glm::quat(1, 0, 0, 0);
  glm::quat q(w / big, x / big, y / big, z / big);
  float len = glm::length(q);
  if (len < 1e-12f) return glm::quat(1, 0, 0, 0);
  return q / len;
}

}  // namespace pb
