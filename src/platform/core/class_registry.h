#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_codecs.h"

namespace pb {

// What the engine knows about a component class: its kind name, how to make
// one, its settings and its named operations (button callbacks, scheduled
// calls).
struct ClassInfo {
  std::string kind;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::map<std::string, std::function<void(Component&)>, std::less<>> operations;
  // Run by the loader once every setting of the file is read; throws
  // FieldError when the scene leaves out something the component needs (a
  // marker, a sibling component, a clip). Empty: nothing to check.
  std::function<void(const Component&)> check;

  const FieldInfo* field(std::string_view name) const;
  bool hasOperation(std::string_view name) const;
};

class ClassRegistry {
 public:
  static ClassRegistry& instance();
  void add(std::unique_ptr<ClassInfo> info);
  const ClassInfo* find(std::string_view kind) const;
  template <class T>
  const ClassInfo& of() const;
  std::vector<std::string> kinds() const;

 private:
  std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> byKind_;
  std::unordered_map<const std::type_info*, const ClassInfo*> byType_;

 public:
  void addType(const std::type_info& t, const ClassInfo* info) { byType_[&t] = info; }
  const ClassInfo* findType(const std::type_info& t) const {
    auto it = byType_.find(&t);
    return it == byType_.end() ? nullptr : it->second;
  }
};

template <class T>
const ClassInfo& ClassRegistry::of() const {
  const ClassInfo* info = findType(typeid(T));
  if (!info)
    throw std::logic_error(std::string("component class not registered: ") + typeid(T).name());
  return *info;
}

template <class T>
T& GameObject::add() {
  return static_cast<T&>(addComponent(ClassRegistry::instance().of<T>()));
}

// Declares a component class's settings and operations; used inside
// PB_COMPONENT or PB_COMPONENT_AS (below).
template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  // `member` may belong to a base class of T that several kinds share.
  template <class V, class Base>
  ClassBuilder& field(const char* name, V Base::*member) {
    static_assert(std::is_base_of_v<Base, T>, "the setting belongs to another class");
    V T::*own = member;
    info_.fields.push_back(fieldOf(name, own));
    return *this;
  }

  // Marks the setting declared last as a size or radius that must be above 0.
  ClassBuilder& positive() {
    info_.fields.back().accepts = detail::requirePositive;
    return *this;
  }
  // Marks the setting declared last as a picture or sound file of the content.
  ClassBuilder& contentPath() {
    info_.fields.back().accepts = detail::requireContentPath;
    return *this;
  }

  // A text setting that takes one of a fixed set of texts (choiceFieldOf).
  ClassBuilder& choice(const char* name, std::string T::*member, std::vector<std::string> choices) {
    info_.fields.push_back(choiceFieldOf(name, member, std::move(choices)));
    return *this;
  }

  // A setting naming clips of the animator A on the component's own object
  // (clipFieldOf).
  template <class A, class V, class Base>
  ClassBuilder& clip(const char* name, V Base::*member) {
    static_assert(std::is_base_of_v<Base, T>, "the setting belongs to another class");
    V T::*own = member;
    info_.fields.push_back(clipFieldOf<A>(name, own));
    return *this;
  }

  ClassBuilder& op(const char* name, void (T::*method)()) {
    info_.operations[name] = [method](Component& c) { (static_cast<T&>(c).*method)(); };
    return *this;
  }

  // The load-time check (ClassInfo::check): a const member that throws
  // FieldError naming what the scene left out.
  ClassBuilder& check(void (T::*method)() const) {
    info_.check = [method](const Component& c) { (static_cast<const T&>(c).*method)(); };
    return *this;
  }

 private:
  ClassInfo& info_;
};

template <class T>
bool registerComponentClass(const char* kind, void (*describe)(ClassBuilder<T>&)) {
  auto info = std::make_unique<ClassInfo>();
  info->kind = kind;
  info->create = [] { return std::unique_ptr<Component>(new T()); };
  ClassBuilder<T> builder(*info);
  describe(builder);
  auto& reg = ClassRegistry::instance();
  const ClassInfo* raw = info.get();
  reg.add(std::move(info));
  reg.addType(typeid(T), raw);
  return true;
}

}  // namespace pb

// Registers a component class under its own name as the scene kind and opens
// the body that declares its settings and operations through `c`:
//   PB_COMPONENT(SpawnItemOnTouch) {
//     c.field("ReSpawnTimer", &SpawnItemOnTouch::ReSpawnTimer);
//   }
#define PB_COMPONENT(Class) PB_COMPONENT_AS(Class, #Class)

// Registers a component class under a scene kind of its own, so the class can
// say what it is while scene files keep the kind they were written with. Each
// setting is bound by the name the files use, whatever its member is called:
//   PB_COMPONENT_AS(FlowerBee, "beefly") {
//     c.field("flowersCountainer", &FlowerBee::flowers);
//   }
#define PB_COMPONENT_AS(Class, Kind)                                  \
  static void pbDescribe_##Class(::pb::ClassBuilder<Class>& c);       \
  [[maybe_unused]] static const bool pbRegistered_##Class =           \
      ::pb::registerComponentClass<Class>(Kind, &pbDescribe_##Class); \
  static void pbDescribe_##Class([[maybe_unused]] ::pb::ClassBuilder<Class>& c)
