/*
 * Every call here goes through of(), which turns the untyped node pointer of a SceneValue or
 * SceneWriter back into the JSON node it points at. Reading hands out views of nodes inside the
 * same document. Writing changes the node in place, and append() and member() return a writer for
 * the child.
 */
#include "platform/core/scene_value.h"

#include "platform/core/scene_value_json.h"

namespace pb {
namespace {

const nlohmann::json& of(const SceneValue& v) { return SceneValueAccess::json(v); }
nlohmann::json& of(const SceneWriter& w) { return SceneValueAccess::json(w); }

}  // namespace

bool SceneValue::isNull() const { return of(*this).is_null(); }
bool SceneValue::isBool() const { return of(*this).is_boolean(); }
bool SceneValue::isNumber() const { return of(*this).is_number(); }
// Unsigned numbers count too: a parsed 3 passes this and isUnsigned(), a parsed -2 passes only
// this.
bool SceneValue::isInteger() const { return of(*this).is_number_integer(); }
bool SceneValue::isUnsigned() const { return of(*this).is_number_unsigned(); }
bool SceneValue::isText() const { return of(*this).is_string(); }
bool SceneValue::isList() const { return of(*this).is_array(); }
bool SceneValue::isObject() const { return of(*this).is_object(); }

std::size_t SceneValue::size() const { return of(*this).size(); }

SceneValue SceneValue::operator[](std::size_t i) const {
  return SceneValueAccess::view(of(*this)[i]);
}

// A member whose value is null is still found; it comes back as a view for which isNull() holds.
std::optional<SceneValue> SceneValue::member(std::string_view key) const {
  const nlohmann::json& j = of(*this);
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end()) return std::nullopt;
  return SceneValueAccess::view(*it);
}

bool SceneValue::asBool() const { return of(*this).get<bool>(); }
double SceneValue::asDouble() const { return of(*this).get<double>(); }
std::int64_t SceneValue::asInt64() const { return of(*this).get<std::int64_t>(); }
std::uint64_t SceneValue::asUint64() const { return of(*this).get<std::uint64_t>(); }
// The reference points into the document, so it lasts only as long as this node is left unchanged.
const std::string& SceneValue::asText() const {
  return of(*this).get_ref<const std::string&>();
}

std::string SceneValue::shown() const { return of(*this).dump(); }

void SceneWriter::null() { of(*this) = nullptr; }
void SceneWriter::boolean(bool v) { of(*this) = v; }
void SceneWriter::number(double v) { of(*this) = v; }
void SceneWriter::integer(std::int64_t v) { of(*this) = v; }
void SceneWriter::text(std::string_view v) { of(*this) = std::string(v); }
void SceneWriter::list() { of(*this) = nlohmann::json::array(); }
void SceneWriter::object() { of(*this) = nlohmann::json::object(); }

// Any other value held so far is dropped. The null entry gives the new writer a node to point at;
// push_back may move the array's storage, which ends earlier entries' writers.
SceneWriter SceneWriter::append() {
  nlohmann::json& j = of(*this);
  if (!j.is_array()) j = nlohmann::json::array();
  j.push_back(nullptr);
  return SceneValueAccess::writer(j.back());
}

// A key that already exists yields its present node, so asking twice writes to the same member.
SceneWriter SceneWriter::member(std::string_view key) {
  nlohmann::json& j = of(*this);
  if (!j.is_object()) j = nlohmann::json::object();
  return SceneValueAccess::writer(j[std::string(key)]);
}

}  // namespace pb
