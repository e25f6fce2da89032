/*
 * Checks the values of a scene file before they become settings, and throws FieldError with what
 * was expected and what was found. The readers return a converted value, while the require
 * functions only refuse a value and leave a wrong type to the reader.
 */
#include "platform/core/field_codecs.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/assets/asset_source.h"
#include "platform/core/game_object.h"

namespace pb {

void FieldCodec<ObjectRef>::write(const ObjectRef& v, SceneWriter out) {
  // An empty reference is written as null, which read turns back into an empty one.
  if (!v) return out.null();
  out.text(v->path());
}

namespace detail {

void fieldTypeError(const char* expected, SceneValue got) {
  std::string shown = got.shown();
  // Cuts to 37 characters plus three dots, 40 in all.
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

float readFloat(SceneValue j) {
  if (!j.isNumber()) fieldTypeError("a number", j);
  double d = j.asDouble();
  // Tested before the cast, whose result is undefined for a double beyond a float's range, such as
  // 1e39.
  if (!std::isfinite(d) || std::abs(d) > FLT_MAX)
    fieldTypeError("a number within the range of a float", j);
  return static_cast<float>(d);
}

int readInt(SceneValue j) {
  if (!j.isInteger()) fieldTypeError("a whole number", j);
  // Unsigned values are compared as unsigned, so one beyond a signed 64-bit integer is not
  // misread.
  bool fits = j.isUnsigned() ? j.asUint64() <= INT_MAX
                             : j.asInt64() >= INT_MIN && j.asInt64() <= INT_MAX;
  if (!fits) fieldTypeError("a whole number within the range of an int", j);
  return static_cast<int>(j.asInt64());
}

void requireContentPath(SceneValue j) {
  if (!j.isText()) return;
  if (!AssetSource::isContentPath(j.asText()))
    fieldTypeError("a path inside the content folder", j);
}

void requirePositive(SceneValue j) {
  if (j.isNumber()) {
    // Written as a negated test so that NaN is refused along with 0.
    if (!(j.asDouble() > 0)) fieldTypeError("a number above 0", j);
    return;
  }
  if (!j.isList()) return;  // the field's reader names the type it wants
  // Entries that are not numbers are passed over, and an empty list is accepted.
  for (std::size_t i = 0; i < j.size(); ++i)
    if (j[i].isNumber() && !(j[i].asDouble() > 0)) fieldTypeError("numbers above 0", j);
}

}  // namespace detail
}  // namespace pb
