#include "platform/anim/sprite_clip.h"

namespace pb {

namespace {

template <class T>
T readKey(const nlohmann::json& j, const char* key, T fallback, RefResolver& r) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  try {
    return FieldCodec<T>::read(*it, r);
  } catch (const FieldError& e) {
    throw FieldError(std::string(key) + ": " + e.what());
  }
}

}  // namespace

SpriteFrame FieldCodec<SpriteFrame>::read(const nlohmann::json& j, RefResolver& r) {
  SpriteFrame f;
  if (j.is_string()) {
    detail::requireContentPath(j);
    f.picture = j.get<std::string>();
    return f;
  }
  if (!j.is_object()) detail::fieldTypeError("a picture text or a frame object", j);
  if (auto p = j.find("picture"); p != j.end()) {
    try {
      detail::requireContentPath(*p);
    } catch (const FieldError& e) {
      throw FieldError(std::string("picture: ") + e.what());
    }
  }
  f.picture = readKey<std::string>(j, "picture", "", r);
  f.offset = readKey<glm::vec2>(j, "offset", f.offset, r);
  auto s = j.find("scale");
  if (s != j.end() && s->is_number()) {
    f.scale = glm::vec2(detail::readFloat(*s));
  } else {
    f.scale = readKey<glm::vec2>(j, "scale", f.scale, r);
  }
  f.rotation = readKey<float>(j, "rotation", 0.0f, r);
  return f;
}

nlohmann::json FieldCodec<SpriteFrame>::write(const SpriteFrame& f) {
  return {{"picture", f.picture},
          {"offset", FieldCodec<glm::vec2>::write(f.offset)},
          {"scale", FieldCodec<glm::vec2>::write(f.scale)},
          {"rotation", f.rotation}};
}

SpriteClip FieldCodec<SpriteClip>::read(const nlohmann::json& j, RefResolver& r) {
  if (!j.is_object()) detail::fieldTypeError("a clip object", j);
  SpriteClip c;
  c.name = readKey<std::string>(j, "name", "", r);
  if (c.name.empty()) throw FieldError("a clip needs a name");
  c.fps = readKey<float>(j, "fps", c.fps, r);
  if (c.fps <= 0.0f) throw FieldError("clip " + c.name + ": fps must be above 0");
  c.loop = readKey<bool>(j, "loop", false, r);
  c.frames = readKey<std::vector<SpriteFrame>>(j, "frames", {}, r);
  if (c.frames.empty()) throw FieldError("clip " + c.name + " has no frames");
  return c;
}

nlohmann::json FieldCodec<SpriteClip>::write(const SpriteClip& c) {
  return {{"name", c.name},
          {"fps", c.fps},
          {"loop", c.loop},
          {"frames", FieldCodec<std::vector<SpriteFrame>>::write(c.frames)}};
}

}  // namespace pb
