#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fwd.h"
#include "platform/core/object_ref.h"

namespace pb {

// A scene object: a name, a tag, an active flag, a place in the object tree, a
// transform and the components attached to it. Objects belong to the engine;
// they are never deleted by hand but destroyed, and removed at the end of the
// frame (see Engine).
class GameObject {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  // The path of names from the root of the tree, joined by '/'; templates
  // start with "templates/".
  std::string path() const;
  ObjectRef ref() { return ObjectRef(this); }

  // Activation. Deactivating an object disables the components of it and of
  // all its descendants that were running; activating enables them again.
  bool activeOwn() const { return activeOwn_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  // True from the moment the object is destroyed until it is removed.
  bool destroyed() const { return destroyed_; }
  // Templates only serve as originals for copies; their components never run.
  bool isTemplate() const { return isTemplate_; }
  bool keptAlive() const { return keptAlive_; }
  // Grows with each object the engine takes into its list, so that ordering
  // objects by it gives the order of Engine::objects().
  std::uint64_t sceneOrder() const { return sceneOrder_; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  GameObject* child(std::string_view name) const;           // direct child by name
  GameObject* findDescendant(std::string_view path) const;  // "a/b/c" below this object

  // Transform: positions in world units, rotations as quaternions.
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    ++transformEpoch_;
  }
  // Normalised on the way in; an all-zero quaternion becomes the identity.
  void setLocalRotation(const glm::quat& q);
  void setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    ++transformEpoch_;
  }
  glm::vec3 position() const;
  glm::quat rotation() const;
  void setPosition(const glm::vec3& world);
  void setRotation(const glm::quat& world);
  // Turns the object by `degrees` about an axis given in its own space.
  void rotateLocal(const glm::vec3& axis, float degrees);
  // Own space (scale, rotation, position, up the parent chain) to world space.
  glm::vec3 toWorldPoint(const glm::vec3& local) const;
  glm::vec3 toLocalPoint(const glm::vec3& world) const;
  glm::mat4 localToWorld() const;
  glm::vec3 worldScale() const;
  // Grows whenever any object's transform or parent changes, so caches of
  // world transforms (the physics scene) can skip their work when it has not.
  static std::uint64_t transformEpoch() { return transformEpoch_; }

  // Components, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getInChildren() const {
    if (auto* t = get<T>()) return t;
    for (auto* c : children_)
      if (auto* t = c->getInChildren<T>()) return t;
    return nullptr;
  }
  Component* getByKind(std::string_view kind) const;
  // Adds a component by its registered kind; the engine runs its moments
  // from the next frame on.
  Component& addComponent(const ClassInfo& info);
  template <class T>
  T& add();

 private:
  friend class Engine;
  friend class SceneBuilder;
  void refreshActive(bool parentActive);
  void attachComponent(std::unique_ptr<Component> c);

  Engine* engine_;
  std::string name_;
  std::string tag_ = "";
  bool activeOwn_ = true;
  bool activeInHierarchy_ = false;  // becomes true when placed in the scene
  bool destroyed_ = false;
  bool isTemplate_ = false;
  bool keptAlive_ = false;
  bool inScene_ = false;
  std::uint64_t sceneOrder_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  inline static std::uint64_t transformEpoch_ = 0;

  friend class ObjectRef;
};

}  // namespace pb
