#include "platform/core/field_codecs.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/assets/asset_source.h"
#include "platform/core/game_object.h"

namespace pb {

nlohmann::json FieldCodec<ObjectRef>::write(const ObjectRef& v) {
  if (!v) return nullptr;
  return v->path();
}

namespace detail {

void fieldTypeError(const char* expected, const nlohmann::json& got) {
  std::string shown = got.dump();
  if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
  throw FieldError(std::string("expected ") + expected + ", got " + shown);
}

std::string joinNames(const std::vector<std::string>& names) {
  std::string out;
  for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "none" : out;
}

void checkChoice(const std::string& name, const std::vector<std::string>& choices) {
  for (auto& c : choices)
    if (c == name) return;
  throw FieldError("expected one of " + joinNames(choices) + ", got \"" + name + "\"");
}

float readFloat(const nlohmann::json& j) {
  if (!j.is_number()) fieldTypeError("a number", j);
  double d = j.get<double>();
  if (!std::isfinite(d) || std::abs(d) > FLT_MAX)
    fieldTypeError("a number within the range of a float", j);
  return static_cast<float>(d);
}

int readInt(const nlohmann::json& j) {
  if (!j.is_number_integer()) fieldTypeError("a whole number", j);
  bool fits = j.is_number_unsigned()
                  ? j.get<std::uint64_t>() <= INT_MAX
                  : j.get<std::int64_t>() >= INT_MIN && j.get<std::int64_t>() <= INT_MAX;
  if (!fits) fieldTypeError("a whole number within the range of an int", j);
  return j.get<int>();
}

void requireContentPath(const nlohmann::json& j) {
  if (!j.is_string()) return;
  if (!AssetSource::isContentPath(j.get_ref<const std::string&>()))
    fieldTypeError("a path inside the content folder", j);
}

void requirePositive(const nlohmann::json& j) {
  if (j.is_number()) {
    if (!(j.get<double>() > 0)) fieldTypeError("a number above 0", j);
    return;
  }
  if (!j.is_array()) return;  // the field's reader names the type it wants
  for (auto& e : j)
    if (e.is_number() && !(e.get<double>() > 0)) fieldTypeError("numbers above 0", j);
}

}  // namespace detail
}  // namespace pb
