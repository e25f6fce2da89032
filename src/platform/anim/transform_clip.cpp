#include "platform/anim/transform_clip.h"

#include <algorithm>

namespace pb {

namespace {

std::optional<glm::vec3> readVec(const nlohmann::json& j, const char* key, bool uniform,
                                 RefResolver& r) {
  auto it = j.find(key);
  if (it == j.end()) return std::nullopt;
  if (uniform && it->is_number()) return glm::vec3(detail::readFloat(*it));
  try {
    return FieldCodec<glm::vec3>::read(*it, r);
  } catch (const FieldError& e) {
    throw FieldError(std::string(key) + ": " + e.what());
  }
}

nlohmann::json writeVec(const std::optional<glm::vec3>& v) {
  return v ? FieldCodec<glm::vec3>::write(*v) : nlohmann::json();
}

// Linear interpolation over the keys that carry the value picked by `get`.
template <class Get>
std::optional<glm::vec3> sampleTrack(const std::vector<TransformKey>& keys, double t, Get get) {
  const TransformKey* before = nullptr;
  const TransformKey* after = nullptr;
  for (auto& k : keys) {
    if (!get(k)) continue;
    if (k.time <= t) before = &k;
    if (k.time >= t && !after) after = &k;
  }
  if (!before && !after) return std::nullopt;
  if (!before) return *get(*after);
  if (!after || after == before || after->time <= before->time) return *get(*before);
  float f = float((t - before->time) / (after->time - before->time));
  return glm::mix(*get(*before), *get(*after), f);
}

}  // namespace

TransformKey FieldCodec<TransformKey>::read(const nlohmann::json& j, RefResolver& r) {
  if (!j.is_object()) detail::fieldTypeError("a key object", j);
  TransformKey k;
  auto t = j.find("time");
  if (t == j.end()) throw FieldError("a key needs a time");
  try {
    k.time = detail::readFloat(*t);
  } catch (const FieldError& e) {
    throw FieldError(std::string("time: ") + e.what());
  }
  k.position = readVec(j, "position", false, r);
  k.rotation = readVec(j, "rotation", false, r);
  k.scale = readVec(j, "scale", true, r);
  return k;
}

nlohmann::json FieldCodec<TransformKey>::write(const TransformKey& k) {
  nlohmann::json j = {{"time", k.time}};
  if (k.position) j["position"] = writeVec(k.position);
  if (k.rotation) j["rotation"] = writeVec(k.rotation);
  if (k.scale) j["scale"] = writeVec(k.scale);
  return j;
}

TransformClip FieldCodec<TransformClip>::read(const nlohmann::json& j, RefResolver& r) {
  if (!j.is_object()) detail::fieldTypeError("a clip object", j);
  TransformClip c;
  auto name = j.find("name");
  if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
    throw FieldError("a clip needs a name");
  c.name = name->get<std::string>();
  if (auto it = j.find("loop"); it != j.end()) c.loop = FieldCodec<bool>::read(*it, r);
  if (auto it = j.find("additive"); it != j.end()) c.additive = FieldCodec<bool>::read(*it, r);
  auto keys = j.find("keys");
  if (keys == j.end()) throw FieldError("clip " + c.name + " has no keys");
  try {
    c.keys = FieldCodec<std::vector<TransformKey>>::read(*keys, r);
  } catch (const FieldError& e) {
    throw FieldError("clip " + c.name + ": " + e.what());
  }
  if (c.keys.empty()) throw FieldError("clip " + c.name + " has no keys");
  std::stable_sort(c.keys.begin(), c.keys.end(),
                   [](const TransformKey& a, const TransformKey& b) { return a.time < b.time; });
  return c;
}

nlohmann::json FieldCodec<TransformClip>::write(const TransformClip& c) {
  return {{"name", c.name},
          {"loop", c.loop},
          {"additive", c.additive},
          {"keys", FieldCodec<std::vector<TransformKey>>::write(c.keys)}};
}

TransformPose sampleClip(const TransformClip& clip, double t) {
  TransformPose p;
  p.position = sampleTrack(clip.keys, t, [](const TransformKey& k) { return k.position; });
  p.rotation = sampleTrack(clip.keys, t, [](const TransformKey& k) { return k.rotation; });
  p.scale = sampleTrack(clip.keys, t, [](const TransformKey& k) { return k.scale; });
  return p;
}

}  // namespace pb
