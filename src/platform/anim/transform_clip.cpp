/*
 * Reads and writes transform clips and samples their pose at a given time. Reading sorts the keys,
 * and both length(), which takes the last key's time, and sampleTrack(), which looks for the
 * neighbours of a moment, rely on that order. Position, rotation and scale are sampled as separate
 * tracks, so a key may set only some of them. An unset value stays empty through reading, writing
 * and sampling, which keeps it distinct from zero.
 */
#include "platform/anim/transform_clip.h"

#include <algorithm>

namespace pb {

namespace {

// An absent key gives an empty optional rather than a zero vector; sampling skips such keys. With
// `uniform`, a plain number n becomes (n, n, n).
std::optional<glm::vec3> readVec(SceneValue j, const char* key, bool uniform, RefResolver& r) {
  auto it = j.member(key);
  if (!it) return std::nullopt;
  if (uniform && it->isNumber()) return glm::vec3(detail::readFloat(*it));
  try {
    return FieldCodec<glm::vec3>::read(*it, r);
  } catch (const FieldError& e) {
    throw FieldError(std::string(key) + ": " + e.what());
  }
}

void writeVec(const std::optional<glm::vec3>& v, SceneWriter out) {
  if (v)
    FieldCodec<glm::vec3>::write(*v, out);
  else
    out.null();
}

// Linear interpolation over the keys that carry the value picked by `get`.
template <class Get>
std::optional<glm::vec3> sampleTrack(const std::vector<TransformKey>& keys, double t, Get get) {
  // Finds the last key at or before t and the first at or after it. With x = 0 at 0 s, x = 10 at 2
  // s and a key without position at 1 s, t = 0.5 skips the middle key: f is 0.25 and x is 2.5.
  const TransformKey* before = nullptr;
  const TransformKey* after = nullptr;
  for (auto& k : keys) {
    if (!get(k)) continue;
    if (k.time <= t) before = &k;
    if (k.time >= t && !after) after = &k;
  }
  if (!before && !after) return std::nullopt;
  // Before the first key or after the last, the nearest value holds; nothing is extrapolated.
  if (!before) return *get(*after);
  // Also catches t exactly on a key, where the time span below would be zero. If several keys
  // share that time, the last of them wins.
  if (!after || after == before || after->time <= before->time) return *get(*before);
  float f = float((t - before->time) / (after->time - before->time));
  return glm::mix(*get(*before), *get(*after), f);
}

}  // namespace

TransformKey FieldCodec<TransformKey>::read(SceneValue j, RefResolver& r) {
  if (!j.isObject()) detail::fieldTypeError("a key object", j);
  TransformKey k;
  auto t = j.member("time");
  if (!t) throw FieldError("a key needs a time");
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

void FieldCodec<TransformKey>::write(const TransformKey& k, SceneWriter out) {
  out.member("time").number(k.time);
  if (k.position) writeVec(k.position, out.member("position"));
  if (k.rotation) writeVec(k.rotation, out.member("rotation"));
  if (k.scale) writeVec(k.scale, out.member("scale"));
}

TransformClip FieldCodec<TransformClip>::read(SceneValue j, RefResolver& r) {
  if (!j.isObject()) detail::fieldTypeError("a clip object", j);
  TransformClip c;
  auto name = j.member("name");
  // The name is settled before the keys are read, so that errors in them can say which clip they
  // belong to.
  if (!name || !name->isText() || name->asText().empty()) throw FieldError("a clip needs a name");
  c.name = name->asText();
  if (auto it = j.member("loop")) c.loop = FieldCodec<bool>::read(*it, r);
  if (auto it = j.member("additive")) c.additive = FieldCodec<bool>::read(*it, r);
  auto keys = j.member("keys");
  if (!keys) throw FieldError("clip " + c.name + " has no keys");
  try {
    c.keys = FieldCodec<std::vector<TransformKey>>::read(*keys, r);
  } catch (const FieldError& e) {
    throw FieldError("clip " + c.name + ": " + e.what());
  }
  if (c.keys.empty()) throw FieldError("clip " + c.name + " has no keys");
  // Stable, so keys with equal times keep their written order. Such a pair makes a jump: motion
  // runs up to the first one's value and goes on from the last one's.
  std::stable_sort(c.keys.begin(), c.keys.end(),
                   [](const TransformKey& a, const TransformKey& b) { return a.time < b.time; });
  return c;
}

void FieldCodec<TransformClip>::write(const TransformClip& c, SceneWriter out) {
  out.member("name").text(c.name);
  out.member("loop").boolean(c.loop);
  out.member("additive").boolean(c.additive);
  FieldCodec<std::vector<TransformKey>>::write(c.keys, out.member("keys"));
}

TransformPose sampleClip(const TransformClip& clip, double t) {
  TransformPose p;
  // Each track finds its own neighbours, so rotation can run between keys that position does not
  // use.
  p.position = sampleTrack(clip.keys, t, [](const TransformKey& k) { return k.position; });
  p.rotation = sampleTrack(clip.keys, t, [](const TransformKey& k) { return k.rotation; });
  p.scale = sampleTrack(clip.keys, t, [](const TransformKey& k) { return k.scale; });
  return p;
}

}  // namespace pb
