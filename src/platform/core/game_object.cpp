/*
 * Keeps an object's place in the tree, its effective active state and its transform. World values
 * are worked out on each call by climbing the parent chain, and the world setters convert back
 * into the parent's space before storing. Activity flows the other way, from an object down
 * through its descendants. The transform setters raise the shared transformEpoch_.
 */
#include "platform/core/game_object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/transform_math.h"

namespace pb {

ObjectRef::ObjectRef(GameObject* object) : object_(object) {
  // life_ only watches the object's own shared pointer, so it expires when the object is freed; a
  // null object leaves it empty, which also counts as expired.
  if (object) life_ = object->life_;
}

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

std::string GameObject::path() const {
  std::string p = name_;
  const GameObject* o = this;
  while (o->parent_) {
    o = o->parent_;
    p = o->name_ + "/" + p;
  }
  // The loop has climbed to the root by now, so the root's flag decides the prefix.
  return o->isTemplate_ ? "templates/" + p : p;
}

void GameObject::setActive(bool active) {
  activeOwn_ = active;
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
  bool now = inScene_ && !destroyed_ && !isTemplate_ && activeOwn_ && parentActive;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    for (auto& c : components_) {
      if (!now) c->stopAllRoutines();
      c->refreshRunning();
    }
  }
  // Loops over a copy, so that a change to children_ during the recursion cannot invalidate the
  // iteration.
  for (auto* child : std::vector<GameObject*>(children_)) child->refreshActive(activeInHierarchy_);
}

GameObject* GameObject::child(std::string_view name) const {
  for (auto* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

GameObject* GameObject::findDescendant(std::string_view path) const {
  const GameObject* o = this;
  while (!path.empty() && o) {
    auto slash = path.find('/');
    o = o->child(path.substr(0, slash));
    // For "a/b" the first pass finds "a" and leaves "b"; without a slash the rest becomes empty
    // and the loop ends. An empty path gives this object itself.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(o);
}

void GameObject::setLocalRotation(const glm::quat& q) {
  localRotation_ = rawQuaternion(q.x, q.y, q.z, q.w);
  ++transformEpoch_;
}

glm::mat4 GameObject::localToWorld() const {
  // Applies right to left: with scale 2, no rotation and position (5, 0, 0), the local point (1,
  // 0, 0) lands at (7, 0, 0) in the parent's space.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                glm::scale(glm::mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorld() * m : m;
}

glm::vec3 GameObject::toWorldPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 GameObject::toLocalPoint(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1.0f));
}

glm::vec3 GameObject::position() const {
  // An object's own rotation and scale do not move its origin, so only the parent's matrix
  // matters.
  return parent_ ? parent_->toWorldPoint(localPosition_) : localPosition_;
}

glm::quat GameObject::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void GameObject::setPosition(const glm::vec3& world) {
  localPosition_ = parent_ ? parent_->toLocalPoint(world) : world;
  ++transformEpoch_;
}

void GameObject::setRotation(const glm::quat& world) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

void GameObject::rotateLocal(const glm::vec3& axis, float degrees) {
  // Multiplying on the right turns about the object's own axis; on the left it would be the
  // parent's.
  setLocalRotation(localRotation_ * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
}

glm::vec3 GameObject::worldScale() const {
  return parent_ ? parent_->worldScale() * localScale_ : localScale_;
}

Component* GameObject::getByKind(std::string_view kind) const {
  for (auto& c : components_)
    if (c->kind() == kind) return c.get();
  return nullptr;
}

void GameObject::attachComponent(std::unique_ptr<Component> c) {
  c->object_ = this;
  components_.push_back(std::move(c));
}

Component& GameObject::addComponent(const ClassInfo& info) {
  auto c = info.create();
  c->info_ = &info;
  // Taken before the move, which leaves c empty.
  Component& ref = *c;
  engine_->addComponentTo(*this, std::move(c));
  return ref;
}

}  // namespace pb
