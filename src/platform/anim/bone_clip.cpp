#include "platform/anim/bone_clip.h"

#include <algorithm>

namespace pb {

double BoneClip::length() const {
  double len = 0.0;
  for (auto& t : tracks) len = std::max(len, t.keys.length());
  return len;
}

BoneClip FieldCodec<BoneClip>::read(const nlohmann::json& j, RefResolver& r) {
  if (!j.is_object()) detail::fieldTypeError("a clip object", j);
  BoneClip c;
  auto name = j.find("name");
  if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
    throw FieldError("a clip needs a name");
  c.name = name->get<std::string>();
  if (auto it = j.find("loop"); it != j.end()) c.loop = FieldCodec<bool>::read(*it, r);
  auto parts = j.find("parts");
  if (parts == j.end() || !parts->is_array() || parts->empty())
    throw FieldError("clip " + c.name + " needs a list of parts");
  for (auto& p : *parts) {
    auto part = p.is_object() ? p.find("part") : p.end();
    if (!p.is_object() || part == p.end() || !part->is_string() || part->get<std::string>().empty())
      throw FieldError("clip " + c.name + ": every part needs a text 'part'");
    BoneTrack track;
    track.part = part->get<std::string>();
    track.keys.name = track.part;
    auto keys = p.find("keys");
    try {
      if (keys == p.end()) throw FieldError("has no keys");
      track.keys.keys = FieldCodec<std::vector<TransformKey>>::read(*keys, r);
      if (track.keys.keys.empty()) throw FieldError("has no keys");
    } catch (const FieldError& e) {
      throw FieldError("clip " + c.name + ": part " + track.part + ": " + e.what());
    }
    std::stable_sort(track.keys.keys.begin(), track.keys.keys.end(),
                     [](const TransformKey& a, const TransformKey& b) { return a.time < b.time; });
    c.tracks.push_back(std::move(track));
  }
  return c;
}

nlohmann::json FieldCodec<BoneClip>::write(const BoneClip& c) {
  nlohmann::json parts = nlohmann::json::array();
  for (auto& t : c.tracks)
    parts.push_back(
        {{"part", t.part}, {"keys", FieldCodec<std::vector<TransformKey>>::write(t.keys.keys)}});
  return {{"name", c.name}, {"loop", c.loop}, {"parts", parts}};
}

}  // namespace pb
