#pragma once

#include <memory>

#include "platform/core/fwd.h"

namespace pb {

// A checked handle to a scene object. It reads as empty once the object has
// been removed from its scene, so a component or routine holding it finds out
// instead of touching freed memory.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(GameObject* object);  // NOLINT: implicit on purpose, like a pointer

  GameObject* get() const { return life_.expired() ? nullptr : object_; }
  GameObject* operator->() const { return get(); }
  GameObject& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const GameObject* other) const { return get() == other; }
  bool operator==(const ObjectRef& other) const { return get() == other.get(); }
  void reset() { *this = ObjectRef(); }

 private:
  GameObject* object_ = nullptr;
  std::weak_ptr<void> life_;
};

}  // namespace pb
