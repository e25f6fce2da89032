/*
 * Converts sprite frames and clips between scene data and their structs. Optional keys go through
 * readKey(), which fills in defaults and puts the key's name before an error's text. A clip
 * without a name or frames, or with an fps of 0 or less, is refused while reading, so playback
 * does not meet one that came from a scene.
 */
#include "platform/anim/sprite_clip.h"

namespace pb {

namespace {

// The fallback stands in only for an absent key. A key that is present but fails to read throws,
// with a message such as "fps: ...".
template <class T>
T readKey(SceneValue j, const char* key, T fallback, RefResolver& r) {
  auto it = j.member(key);
  if (!it) return fallback;
  try {
    return FieldCodec<T>::read(*it, r);
  } catch (const FieldError& e) {
    throw FieldError(std::string(key) + ": " + e.what());
  }
}

}  // namespace

SpriteFrame FieldCodec<SpriteFrame>::read(SceneValue j, RefResolver& r) {
  SpriteFrame f;
  // The short form: a bare text is the picture, and offset, scale and rotation keep their
  // defaults.
  if (j.isText()) {
    detail::requireContentPath(j);
    f.picture = j.asText();
    return f;
  }
  if (!j.isObject()) detail::fieldTypeError("a picture text or a frame object", j);
  // Holds the object form to the same path check as the short form. A frame without a picture
  // passes and keeps an empty one.
  if (auto p = j.member("picture")) {
    try {
      detail::requireContentPath(*p);
    } catch (const FieldError& e) {
      throw FieldError(std::string("picture: ") + e.what());
    }
  }
  f.picture = readKey<std::string>(j, "picture", "", r);
  f.offset = readKey<glm::vec2>(j, "offset", f.offset, r);
  auto s = j.member("scale");
  // A single number scales both axes, so 2 becomes (2, 2).
  if (s && s->isNumber()) {
    f.scale = glm::vec2(detail::readFloat(*s));
  } else {
    f.scale = readKey<glm::vec2>(j, "scale", f.scale, r);
  }
  f.rotation = readKey<float>(j, "rotation", 0.0f, r);
  return f;
}

void FieldCodec<SpriteFrame>::write(const SpriteFrame& f, SceneWriter out) {
  // A frame without a picture leaves it out: an empty path is refused.
  if (!f.picture.empty()) out.member("picture").text(f.picture);
  // Scale goes out as a vector even if it was read as one number; reading it back gives the same
  // frame.
  FieldCodec<glm::vec2>::write(f.offset, out.member("offset"));
  FieldCodec<glm::vec2>::write(f.scale, out.member("scale"));
  out.member("rotation").number(f.rotation);
}

SpriteClip FieldCodec<SpriteClip>::read(SceneValue j, RefResolver& r) {
  if (!j.isObject()) detail::fieldTypeError("a clip object", j);
  SpriteClip c;
  c.name = readKey<std::string>(j, "name", "", r);
  // Checked first because the later messages name the clip.
  if (c.name.empty()) throw FieldError("a clip needs a name");
  c.fps = readKey<float>(j, "fps", c.fps, r);
  if (c.fps <= 0.0f) throw FieldError("clip " + c.name + ": fps must be above 0");
  c.loop = readKey<bool>(j, "loop", false, r);
  c.frames = readKey<std::vector<SpriteFrame>>(j, "frames", {}, r);
  if (c.frames.empty()) throw FieldError("clip " + c.name + " has no frames");
  return c;
}

void FieldCodec<SpriteClip>::write(const SpriteClip& c, SceneWriter out) {
  out.member("name").text(c.name);
  out.member("fps").number(c.fps);
  out.member("loop").boolean(c.loop);
  FieldCodec<std::vector<SpriteFrame>>::write(c.frames, out.member("frames"));
}

}  // namespace pb
