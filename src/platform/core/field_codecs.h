#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/scene_value.h"

namespace pb {

// How a scene file's values become settings of each type, and back: one
// FieldCodec per type, and the FieldInfo that reads, copies, remaps, writes
// and checks one setting of a component class through its codec.

// Resolves reference paths while a scene file is read, and maps references
// from an original to its copy when an object tree is copied.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // Throws std::runtime_error when the path names no object or template.
  virtual GameObject* resolve(const std::string& path) = 0;
};
using RefRemap = std::unordered_map<const GameObject*, GameObject*>;

// Thrown by a field's reader; the loader adds file, object, component, field.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How one setting is read from a scene file, copied to a copy, and written to
// a scene dump.
struct FieldInfo {
  std::string name;
  std::string type;  // "float", "int", "bool", "text", "vec3", "object", ...
  std::function<void(Component&, SceneValue, RefResolver&)> load;
  std::function<void(const Component&, Component&)> copy;
  std::function<void(Component&, const RefRemap&)> remap;  // empty unless a reference
  std::function<void(const Component&, SceneWriter)> save;
  // Throws FieldError for a value of the right type that the setting cannot
  // take (a size below 0, a path out of the content folder); may be empty.
  std::function<void(SceneValue)> accepts;
  // Run by the loader once every component of the file is built and set;
  // throws FieldError when the value does not fit what it names (a clip its
  // animator lacks, an operation its target lacks). Empty: nothing to check.
  std::function<void(const Component&)> check;
};

// Reading and writing setting values. Each supported type has a codec:
//   name                      the type's name in FieldInfo::type
//   read(SceneValue, RefResolver&)  the value, or FieldError naming what was expected
//   write(value, SceneWriter)       the value as a scene file writes it
//   check(value, owner)             optional: the load-time check of FieldInfo::check
template <class T>
struct FieldCodec;

namespace detail {
[[noreturn]] void fieldTypeError(const char* expected, SceneValue got);
// A finite number within the range of a float.
float readFloat(SceneValue j);
// A whole number within the range of an int.
int readInt(SceneValue j);
// Throws FieldError unless the number, or every number of the list, is above 0.
void requirePositive(SceneValue j);
// Throws FieldError for a text that names a file outside the content folder.
void requireContentPath(SceneValue j);
// "a, b, c" of a list of names, for error messages.
std::string joinNames(const std::vector<std::string>& names);
// Throws unless `name` is one of `choices`.
void checkChoice(const std::string& name, const std::vector<std::string>& choices);
}  // namespace detail

template <>
struct FieldCodec<float> {
  static constexpr const char* name = "float";
  static float read(SceneValue j, RefResolver&) { return detail::readFloat(j); }
  static void write(float v, SceneWriter out) { out.number(v); }
};
template <>
struct FieldCodec<double> {
  static constexpr const char* name = "float";
  static double read(SceneValue j, RefResolver&) {
    if (!j.isNumber()) detail::fieldTypeError("a number", j);
    return j.asDouble();  // the parser refuses numbers beyond a double
  }
  static void write(double v, SceneWriter out) { out.number(v); }
};
template <>
struct FieldCodec<int> {
  static constexpr const char* name = "int";
  static int read(SceneValue j, RefResolver&) { return detail::readInt(j); }
  static void write(int v, SceneWriter out) { out.integer(v); }
};
template <>
struct FieldCodec<bool> {
  static constexpr const char* name = "bool";
  static bool read(SceneValue j, RefResolver&) {
    if (!j.isBool()) detail::fieldTypeError("true or false", j);
    return j.asBool();
  }
  static void write(bool v, SceneWriter out) { out.boolean(v); }
};
template <>
struct FieldCodec<std::string> {
  static constexpr const char* name = "text";
  static std::string read(SceneValue j, RefResolver&) {
    if (!j.isText()) detail::fieldTypeError("a text", j);
    return j.asText();
  }
  static void write(const std::string& v, SceneWriter out) { out.text(v); }
};
template <int N>
struct VecCodec {
  using V = glm::vec<N, float>;
  static V read(SceneValue j, RefResolver&) {
    static const char* names[] = {"", "", "a list of 2 numbers", "a list of 3 numbers",
                                  "a list of 4 numbers"};
    if (!j.isList() || j.size() != N) detail::fieldTypeError(names[N], j);
    V v;
    for (int i = 0; i < N; ++i) v[i] = detail::readFloat(j[i]);
    return v;
  }
  static void write(const V& v, SceneWriter out) {
    out.list();
    for (int i = 0; i < N; ++i) out.append().number(v[i]);
  }
};
template <>
struct FieldCodec<glm::vec2> : VecCodec<2> {
  static constexpr const char* name = "vec2";
};
template <>
struct FieldCodec<glm::vec3> : VecCodec<3> {
  static constexpr const char* name = "vec3";
};
template <>
struct FieldCodec<glm::vec4> : VecCodec<4> {
  static constexpr const char* name = "vec4";
};
template <>
struct FieldCodec<ObjectRef> {
  static constexpr const char* name = "object";
  static ObjectRef read(SceneValue j, RefResolver& r) {
    if (j.isNull()) return {};
    if (!j.isText()) detail::fieldTypeError("an object path", j);
    return ObjectRef(r.resolve(j.asText()));
  }
  static void write(const ObjectRef& v, SceneWriter out);
};
template <class E>
struct FieldCodec<std::vector<E>> {
  static inline const std::string listName = std::string("list of ") + FieldCodec<E>::name;
  static constexpr const char* name = "list";
  static std::vector<E> read(SceneValue j, RefResolver& r) {
    if (!j.isList()) detail::fieldTypeError("a list", j);
    std::vector<E> out;
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        out.push_back(FieldCodec<E>::read(j[i], r));
      } catch (const FieldError& e) {
        throw FieldError("entry " + std::to_string(i) + ": " + e.what());
      }
    }
    return out;
  }
  static void write(const std::vector<E>& v, SceneWriter out) {
    out.list();
    for (auto& e : v) FieldCodec<E>::write(e, out.append());
  }
  static void check(const std::vector<E>& v, const Component& owner) requires
      requires(const E& e, const Component& c) {
    FieldCodec<E>::check(e, c);
  }
  {
    for (size_t i = 0; i < v.size(); ++i) {
      try {
        FieldCodec<E>::check(v[i], owner);
      } catch (const FieldError& e) {
        throw FieldError("entry " + std::to_string(i) + ": " + e.what());
      }
    }
  }
};

inline void remapRef(ObjectRef& ref, const RefRemap& map) {
  auto it = map.find(ref.get());
  if (it != map.end()) ref = ObjectRef(it->second);
}

// The setting `member` of component class T, read and written by the codec
// of its type.
template <class T, class V>
FieldInfo fieldOf(const char* name, V T::*member) {
  FieldInfo f;
  f.name = name;
  f.type = FieldCodec<V>::name;
  f.load = [member](Component& c, SceneValue j, RefResolver& r) {
    static_cast<T&>(c).*member = FieldCodec<V>::read(j, r);
  };
  f.copy = [member](const Component& src, Component& dst) {
    static_cast<T&>(dst).*member = static_cast<const T&>(src).*member;
  };
  f.save = [member](const Component& c, SceneWriter out) {
    FieldCodec<V>::write(static_cast<const T&>(c).*member, out);
  };
  if constexpr (std::is_same_v<V, ObjectRef>) {
    f.remap = [member](Component& c, const RefRemap& m) {
      remapRef(static_cast<T&>(c).*member, m);
    };
  } else if constexpr (std::is_same_v<V, std::vector<ObjectRef>>) {
    f.remap = [member](Component& c, const RefRemap& m) {
      for (auto& r : static_cast<T&>(c).*member) remapRef(r, m);
    };
  }
  if constexpr (requires(const V& v, const Component& c) { FieldCodec<V>::check(v, c); }) {
    f.check = [member](const Component& c) {
      FieldCodec<V>::check(static_cast<const T&>(c).*member, c);
    };
  }
  return f;
}

// A text setting that takes one of a fixed set of texts; any other is refused
// when the scene is read.
template <class T>
FieldInfo choiceFieldOf(const char* name, std::string T::*member,
                        std::vector<std::string> choices) {
  FieldInfo f = fieldOf(name, member);
  f.load = [member, choices = std::move(choices)](Component& c, SceneValue j, RefResolver& r) {
    std::string v = FieldCodec<std::string>::read(j, r);
    detail::checkChoice(v, choices);
    static_cast<T&>(c).*member = std::move(v);
  };
  return f;
}

// A setting naming clips (one text or a list) of the animator A on the
// component's own object. Where the object carries an A when the scene is
// read, a name it lacks is refused then; empty names stand for none.
template <class A, class T, class V>
FieldInfo clipFieldOf(const char* name, V T::*member) {
  static_assert(std::is_same_v<V, std::string> || std::is_same_v<V, std::vector<std::string>>);
  FieldInfo f = fieldOf(name, member);
  f.check = [member](const Component& c) {
    const A* anim = c.gameObject().template get<A>();
    if (!anim) return;
    auto one = [&](const std::string& clip) {
      if (clip.empty() || anim->findClip(clip)) return;
      std::vector<std::string> names;
      for (auto& k : anim->clips) names.push_back(k.name);
      throw FieldError("the " + std::string(anim->kind()) + " has no clip '" + clip +
                       "' (it has: " + detail::joinNames(names) + ")");
    };
    const V& v = static_cast<const T&>(c).*member;
    if constexpr (std::is_same_v<V, std::string>) {
      one(v);
    } else {
      for (size_t i = 0; i < v.size(); ++i) {
        try {
          one(v[i]);
        } catch (const FieldError& e) {
          throw FieldError("entry " + std::to_string(i) + ": " + e.what());
        }
      }
    }
  };
  return f;
}

}  // namespace pb
