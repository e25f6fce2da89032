/*
 * Reads and writes bone clips as scene data and measures their length. Reading checks as it goes
 * and throws a FieldError naming the clip, once that is known, so a bad scene entry can be found.
 */
#include "platform/anim/bone_clip.h"

#include <algorithm>

namespace pb {

double BoneClip::length() const {
  double len = 0.0;
  for (auto& t : tracks) len = std::max(len, t.keys.length());
  return len;
}

BoneClip FieldCodec<BoneClip>::read(SceneValue j, RefResolver& r) {
  if (!j.isObject()) detail::fieldTypeError("a clip object", j);
  BoneClip c;
  auto name = j.member("name");
  if (!name || !name->isText() || name->asText().empty()) throw FieldError("a clip needs a name");
  c.name = name->asText();
  // Optional: without it the clip keeps the default and plays once.
  if (auto it = j.member("loop")) c.loop = FieldCodec<bool>::read(*it, r);
  auto parts = j.member("parts");
  if (!parts || !parts->isList() || parts->size() == 0)
    throw FieldError("clip " + c.name + " needs a list of parts");
  for (std::size_t i = 0; i < parts->size(); ++i) {
    SceneValue p = (*parts)[i];
    auto part = p.member("part");
    if (!part || !part->isText() || part->asText().empty())
      throw FieldError("clip " + c.name + ": every part needs a text 'part'");
    BoneTrack track;
    track.part = part->asText();
    track.keys.name = track.part;
    auto keys = p.member("keys");
    // Errors from the key codec know neither clip nor part, so both are put in front here, as in
    // "clip sway: part Hull/Sail: has no keys".
    try {
      if (!keys) throw FieldError("has no keys");
      track.keys.keys = FieldCodec<std::vector<TransformKey>>::read(*keys, r);
      if (track.keys.keys.empty()) throw FieldError("has no keys");
    } catch (const FieldError& e) {
      throw FieldError("clip " + c.name + ": part " + track.part + ": " + e.what());
    }
    // Keys may be listed in any order; the stable sort keeps keys of equal time in the order they
    // were written.
    std::stable_sort(track.keys.keys.begin(), track.keys.keys.end(),
                     [](const TransformKey& a, const TransformKey& b) { return a.time < b.time; });
    c.tracks.push_back(std::move(track));
  }
  return c;
}

void FieldCodec<BoneClip>::write(const BoneClip& c, SceneWriter out) {
  out.member("name").text(c.name);
  out.member("loop").boolean(c.loop);
  SceneWriter parts = out.member("parts");
  parts.list();
  for (auto& t : c.tracks) {
    SceneWriter part = parts.append();
    part.member("part").text(t.part);
    FieldCodec<std::vector<TransformKey>>::write(t.keys.keys, part.member("keys"));
  }
}

}  // namespace pb
