#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pb {

// One value of a scene file as a setting's reader sees it: nothing (null),
// true or false, a number, a text, a list or an object of named members.
// A view into the document the loader is reading, valid while that is;
// copying it copies the view. Only the loader and scene_value.cpp know how
// the document is stored.
class SceneValue {
 public:
  bool isNull() const;
  bool isBool() const;
  bool isNumber() const;
  // A number written without fraction or exponent ("3", "-2").
  bool isInteger() const;
  // An integer at or above 0 that the document keeps unsigned.
  bool isUnsigned() const;
  bool isText() const;
  bool isList() const;
  bool isObject() const;

  // Entries of a list, members of an object, 1 for anything else but null.
  std::size_t size() const;
  // Entry `i` of a list; `i` must be below size().
  SceneValue operator[](std::size_t i) const;
  // The member named `key` of an object; nothing when there is none or this
  // is not an object.
  std::optional<SceneValue> member(std::string_view key) const;

  // The value as the type it holds; each asks for that type (isBool(), ...).
  bool asBool() const;
  double asDouble() const;  // any number
  std::int64_t asInt64() const;
  std::uint64_t asUint64() const;
  const std::string& asText() const;

  // The value as the file would write it (compact), for messages.
  std::string shown() const;

 private:
  explicit SceneValue(const void* node) : node_(node) {}
  friend struct SceneValueAccess;
  const void* node_;
};

// Where a setting's writer puts one value of a scene document: it becomes
// what is set last (a number, a text, ...), or a list or object that grows
// by append() and member().
class SceneWriter {
 public:
  void null();
  void boolean(bool v);
  void number(double v);
  void integer(std::int64_t v);
  void text(std::string_view v);
  // An empty list, or an empty object.
  void list();
  void object();
  // A new last entry of the list this becomes (if it is not one yet); the
  // writers of earlier entries are spent once another is appended.
  SceneWriter append();
  // The member `key` of the object this becomes (if it is not one yet).
  SceneWriter member(std::string_view key);

 private:
  explicit SceneWriter(void* node) : node_(node) {}
  friend struct SceneValueAccess;
  void* node_;
};

}  // namespace pb
