/*
 * Converts between screen pixels and world space for orthographic cameras and keeps the engine's
 * list of running ones. The conversions share halfExtents() and the pixel size, so they must
 * change together to stay inverse to each other. onEnable() and onDisable() maintain the list that
 * main(), withTag() and all() search.
 */
#include "platform/input/camera.h"

#include <algorithm>

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"

namespace pb {
namespace {

// The running cameras in the order they were enabled.
struct CameraList {
  explicit CameraList(Engine&) {}
  std::vector<Camera*> cameras;
};

}  // namespace

PB_COMPONENT(Camera) {
  c.field("orthographicSize", &Camera::orthographicSize).positive();
  c.field("depth", &Camera::depth);
}

float Camera::aspect() const {
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

// At least 1, as the height is, so that aspect() and the conversions never divide by a zero screen
// size.
int Camera::pixelWidth() const { return std::max(1, engine().input().screenWidth); }

int Camera::pixelHeight() const { return std::max(1, engine().input().screenHeight); }

glm::vec2 Camera::halfExtents() const { return {orthographicSize * aspect(), orthographicSize}; }

// With size 5 on a 200 x 100 screen the half extents are (10, 5), so a point at (5, 2.5) in camera
// space lands on pixel (150, 25).
glm::vec2 Camera::worldToScreenPoint(const glm::vec3& world) const {
  glm::vec3 local = glm::inverse(gameObject().rotation()) * (world - gameObject().position());
  glm::vec2 half = halfExtents();
  return {(local.x / half.x + 1.0f) * 0.5f * static_cast<float>(pixelWidth()),
          (1.0f - local.y / half.y) * 0.5f * static_cast<float>(pixelHeight())};
}

glm::vec2 Camera::worldToScreenVector(const glm::vec3& world) const {
  glm::vec3 local = glm::inverse(gameObject().rotation()) * world;
  glm::vec2 half = halfExtents();
  return {local.x / half.x * 0.5f * static_cast<float>(pixelWidth()),
          -local.y / half.y * 0.5f * static_cast<float>(pixelHeight())};
}

// Undoes worldToScreenPoint() on the camera's plane: on that same screen pixel (150, 25) gives x =
// 0.5 * 10 = 5 and y = 0.5 * 5 = 2.5, which are then rotated and moved with the camera's object.
Ray Camera::screenPointToRay(glm::vec2 screen) const {
  // Pixels (top left, y down) to the camera's own plane (centre, y up).
  glm::vec2 half = halfExtents();
  float x = (screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f) * half.x;
  float y = (1.0f - screen.y / static_cast<float>(pixelHeight()) * 2.0f) * half.y;
  glm::quat r = gameObject().rotation();
  return {gameObject().position() + r * glm::vec3(x, y, 0.0f),
          glm::normalize(r * glm::vec3(0, 0, 1))};
}

void Camera::onEnable() { engine().service<CameraList>().cameras.push_back(this); }

void Camera::onDisable() {
  if (auto* list = engine().findService<CameraList>()) std::erase(list->cameras, this);
}

Camera* Camera::main(Engine& engine) { return withTag(engine, kMainCameraTag); }

Camera* Camera::withTag(Engine& engine, std::string_view tag) {
  auto* list = engine.findService<CameraList>();
  if (!list) return nullptr;
  for (Camera* c : list->cameras)
    if (c->gameObject().tag() == tag) return c;
  return nullptr;
}

std::vector<Camera*> Camera::all(Engine& engine) {
  auto* list = engine.findService<CameraList>();
  if (!list) return {};
  // Sorting a copy leaves the shared list in enabling order, which withTag() relies on to pick the
  // first camera.
  std::vector<Camera*> out = list->cameras;
  std::stable_sort(out.begin(), out.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

}  // namespace pb
