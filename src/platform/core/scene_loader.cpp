#include "platform/core/scene_loader.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/scene_value_json.h"
#include "platform/core/transform_math.h"

namespace pb {
namespace {

using json = nlohmann::json;

const std::set<std::string, std::less<>> kObjectKeys = {
    "name", "tag", "active", "position", "rotation", "scale", "components", "children"};
const std::set<std::string, std::less<>> kSceneKeys = {"objects", "templates", "settings"};

// Objects nest at most this deep; the JSON text at most kMaxJsonDepth
// (objects, lists and settings together), so that nothing that walks the
// document recursively can run out of stack.
constexpr int kMaxObjectDepth = 64;
constexpr int kMaxJsonDepth = 256;

// What is wrong with an object's name, or nothing: a name must be addressable
// as one step of a path.
const char* nameProblem(const std::string& name) {
  if (name.empty()) return "every object needs a non-empty text 'name'";
  if (name.find_first_not_of(" \t\n\r\v\f") == std::string::npos)
    return "an object name cannot be only white space";
  for (unsigned char ch : name)
    if (ch < 0x20 || ch == 0x7f) return "object names cannot contain control characters";
  if (name.find('/') != std::string::npos) return "object names cannot contain '/'";
  return nullptr;
}

// Builds the document as the library's own reader does, but refuses text
// that nests too deep and keeps where an error was found.
class SceneJsonReader : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<json>;
  explicit SceneJsonReader(json& doc) : Base(doc, true) {}

  bool start_object(std::size_t n) { return deeper() && Base::start_object(n); }
  bool start_array(std::size_t n) { return deeper() && Base::start_array(n); }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
    errorAt = position;
    return Base::parse_error(position, token, e);
  }

  bool tooDeep = false;
  std::size_t errorAt = 0;  // bytes read when the error was found

 private:
  bool deeper() {
    if (++depth_ <= kMaxJsonDepth) return true;
    tooDeep = true;
    return false;
  }
  int depth_ = 0;
};

// The scene-wide values of a "settings" object; what it leaves out, or gives
// in another form, keeps its default (SceneSettings).
SceneSettings readSettings(const json& s) {
  SceneSettings out;
  if (s.contains("physicsStep") && s["physicsStep"].is_number()) {
    double h = s["physicsStep"].get<double>();
    if (h > 0) out.physicsStep = h;
  }
  if (s.contains("gravity") && s["gravity"].is_array() && s["gravity"].size() == 3)
    for (int i = 0; i < 3; ++i)
      if (s["gravity"][i].is_number()) out.gravity[i] = s["gravity"][i].get<float>();
  return out;
}

}  // namespace

// Builds the objects of one scene file, detached from the engine until the
// whole file has been read.
class SceneBuilder : public RefResolver {
 public:
  SceneBuilder(Engine& engine, std::string label) : engine_(engine), label_(std::move(label)) {}

  void build(const json& doc) {
    if (!doc.is_object()) fail("", "the file must hold one JSON object");
    for (auto& [key, value] : doc.items())
      if (!kSceneKeys.count(key))
        fail("", "unknown key '" + key + "' (expected objects, templates, settings)");
    if (doc.contains("settings")) {
      if (!doc["settings"].is_object()) fail("", "'settings' must be an object");
      settings_ = readSettings(doc["settings"]);
    }
    readList(doc, "objects", false);
    readList(doc, "templates", true);
    // Settings last, so references may point forwards; then what settings
    // name on other components (clips, operations), once all are in place;
    // then each component checks that the scene gave it what it needs.
    for (auto& p : pending_) applySettings(p);
    for (auto& p : pending_) checkSettings(p);
    for (auto& p : pending_) checkComponent(p);
  }

  // Follows the path one name at a time through every object that carries
  // that name, so that a path two objects answer to is found out.
  GameObject* resolve(const std::string& path) override {
    bool tmpl = path.starts_with("templates/");
    std::string_view rest = tmpl ? std::string_view(path).substr(10) : std::string_view(path);
    const void* top = tmpl ? &templates_ : &objects_;
    std::vector<GameObject*> found{nullptr};
    for (bool first = true; !found.empty(); first = false) {
      auto slash = rest.find('/');
      std::vector<GameObject*> next;
      for (GameObject* o : found) {
        auto [from, to] = byName_.equal_range({first ? top : o, rest.substr(0, slash)});
        for (auto it = from; it != to; ++it) next.push_back(it->second);
      }
      found = std::move(next);
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
    }
    if (found.empty())
      throw FieldError(std::string(tmpl ? "no template at '" : "no object at '") + path + "'");
    if (found.size() > 1) throw FieldError("'" + path + "' matches more than one object");
    return found.front();
  }

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<GameObject>> templates_;
  SceneSettings settings_;

 private:
  struct Pending {
    Component* component;
    const json* spec;
    std::string objectPath;
  };

  // Objects by their parent (or the root list they are in) and their name.
  struct NameKey {
    const void* parent;
    std::string_view name;
    bool operator==(const NameKey&) const = default;
  };
  struct NameKeyHash {
    std::size_t operator()(const NameKey& k) const {
      return std::hash<const void*>()(k.parent) ^ (std::hash<std::string_view>()(k.name) * 31);
    }
  };

  [[noreturn]] void fail(const std::string& objectPath, const std::string& what,
                         const std::string& component = "", const std::string& field = "") {
    std::string msg = label_;
    if (!objectPath.empty()) msg += ": object '" + objectPath + "'";
    if (!component.empty()) msg += ": component '" + component + "'";
    if (!field.empty()) msg += ": field '" + field + "'";
    throw SceneError(msg + ": " + what);
  }

  void readList(const json& doc, const char* key, bool tmpl) {
    if (!doc.contains(key)) return;
    const json& list = doc[key];
    if (!list.is_array()) fail("", std::string("'") + key + "' must be a list of objects");
    for (auto& o : list) readObject(o, nullptr, tmpl ? "templates/" : "", tmpl, 1);
  }

  // `parentPath` is the parent's path and a '/', or the root's prefix.
  void readObject(const json& spec, GameObject* parent, const std::string& parentPath, bool tmpl,
                  int depth) {
    std::string path = checkObject(spec, parent, parentPath, tmpl, depth);
    GameObject& o = makeObject(spec["name"], parent, tmpl);
    readPlacement(spec, o, path);
    if (spec.contains("components")) readComponents(spec["components"], o, path);
    if (spec.contains("children")) {
      const json& kids = spec["children"];
      if (!kids.is_array()) fail(path, "children: expected a list");
      for (auto& k : kids) readObject(k, &o, path + "/", tmpl, depth + 1);
    }
  }

  // What an object must be before anything of it is made; its path.
  std::string checkObject(const json& spec, const GameObject* parent,
                          const std::string& parentPath, bool tmpl, int depth) {
    if (!spec.is_object()) fail(parentPath + "?", "an object must be a JSON object");
    if (!spec.contains("name") || !spec["name"].is_string())
      fail(parentPath + "?", "every object needs a non-empty text 'name'");
    std::string name = spec["name"];
    std::string path = parentPath + name;
    if (const char* problem = nameProblem(name))
      fail(name.find('/') != std::string::npos ? path : parentPath + "?", problem);
    if (depth > kMaxObjectDepth)
      fail(path, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    if (!parent && !tmpl && name == "templates")
      fail(path, "'templates' is reserved for template references; rename the object");
    for (auto& [key, value] : spec.items())
      if (!kObjectKeys.count(key)) fail(path, "unknown key '" + key + "'");
    return path;
  }

  // The object, in the tree below its parent (or the scene's roots or
  // templates) and found by its name there.
  GameObject& makeObject(const std::string& name, GameObject* parent, bool tmpl) {
    auto owned = std::make_unique<GameObject>(engine_, name);
    GameObject& o = *owned;
    (tmpl ? templates_ : objects_).push_back(std::move(owned));
    o.isTemplate_ = tmpl;
    if (parent) {
      o.parent_ = parent;
      parent->children_.push_back(&o);
    }
    byName_.emplace(NameKey{parent ? static_cast<const void*>(parent)
                            : tmpl ? static_cast<const void*>(&templates_)
                                   : static_cast<const void*>(&objects_),
                            o.name()},
                    &o);
    return o;
  }

  // Tag, active flag, position, scale and rotation.
  void readPlacement(const json& spec, GameObject& o, const std::string& path) {
    // Reads one transform value; a field error gets the object's path.
    auto value = [&](const char* key, auto read) {
      try {
        return read(spec[key]);
      } catch (const FieldError& e) {
        fail(path, std::string(key) + ": " + e.what());
      }
    };
    if (spec.contains("tag")) {
      if (!spec["tag"].is_string()) fail(path, "tag: expected a text");
      o.tag_ = spec["tag"];
    }
    if (spec.contains("active")) {
      if (!spec["active"].is_boolean()) fail(path, "active: expected true or false");
      o.activeOwn_ = spec["active"];
    }
    if (spec.contains("position"))
      o.localPosition_ = value("position", [&](const json& j) { return readVec3(j); });
    if (spec.contains("scale"))
      o.localScale_ = value("scale", [&](const json& j) {
        return j.is_number() ? glm::vec3(detail::readFloat(sceneValueOf(j))) : readVec3(j);
      });
    if (spec.contains("rotation")) {
      const json& r = spec["rotation"];
      bool ok = r.is_array() && (r.size() == 3 || r.size() == 4);
      for (size_t i = 0; ok && i < r.size(); ++i) ok = r[i].is_number();
      if (!ok) fail(path, "rotation: expected [x, y, z] in degrees or a quaternion [x, y, z, w]");
      float q[4];
      for (size_t i = 0; i < r.size(); ++i)
        q[i] = value("rotation", [&](const json& j) { return detail::readFloat(sceneValueOf(j[i])); });
      if (r.size() == 3)
        o.localRotation_ = glm::quat(glm::radians(glm::vec3(q[0], q[1], q[2])));
      else
        o.localRotation_ = rawQuaternion(q[0], q[1], q[2], q[3]);
    }
  }

  // Makes each component by its kind; its settings are applied once every
  // object of the file exists (references may point anywhere in it).
  void readComponents(const json& comps, GameObject& o, const std::string& path) {
    if (!comps.is_array()) fail(path, "components: expected a list");
    for (auto& cs : comps) {
      if (!cs.is_object() || !cs.contains("kind") || !cs["kind"].is_string())
        fail(path, "every component needs a text 'kind'");
      std::string kind = cs["kind"];
      const ClassInfo* info = ClassRegistry::instance().find(kind);
      if (!info) fail(path, "unknown component kind", kind);
      auto c = info->create();
      c->info_ = info;
      Component* raw = c.get();
      o.attachComponent(std::move(c));
      pending_.push_back({raw, &cs, path});
    }
  }

  void applySettings(const Pending& p) {
    Component& c = *p.component;
    const std::string kind(c.kind());
    for (auto& [key, value] : p.spec->items()) {
      if (key == "kind") continue;
      if (key == "enabled") {
        if (!value.is_boolean()) fail(p.objectPath, "expected true or false", kind, key);
        c.enabled_ = value;
        continue;
      }
      const FieldInfo* f = c.classInfo().field(key);
      if (!f) fail(p.objectPath, "unknown setting", kind, key);
      try {
        if (f->accepts) f->accepts(sceneValueOf(value));
        f->load(c, sceneValueOf(value), *this);
      } catch (const FieldError& e) {
        fail(p.objectPath, e.what(), kind, key);
      } catch (const json::exception& e) {
        fail(p.objectPath, e.what(), kind, key);
      }
    }
  }

  glm::vec3 readVec3(const json& j) { return FieldCodec<glm::vec3>::read(sceneValueOf(j), *this); }

  void checkSettings(const Pending& p) {
    const Component& c = *p.component;
    for (auto& f : c.classInfo().fields) {
      if (!f.check) continue;
      try {
        f.check(c);
      } catch (const FieldError& e) {
        fail(p.objectPath, e.what(), std::string(c.kind()), f.name);
      }
    }
  }

  void checkComponent(const Pending& p) {
    const ClassInfo& info = p.component->classInfo();
    if (!info.check) return;
    try {
      info.check(*p.component);
    } catch (const FieldError& e) {
      fail(p.objectPath, e.what(), info.kind);
    }
  }

  Engine& engine_;
  std::string label_;
  std::vector<Pending> pending_;
  std::unordered_multimap<NameKey, GameObject*, NameKeyHash> byName_;
};

namespace {

// The library quotes what it last read, which may be a broken UTF-8 byte;
// such bytes are shown as \xHH so the message itself stays printable.
std::string printable(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : text) {
    if (ch >= 0x20 && ch < 0x7f) {
      out += static_cast<char>(ch);
    } else {
      out += "\\x";
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

std::string lineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return std::to_string(line) + ":" + std::to_string(col);
}

}  // namespace

void SceneLoader::loadFile(Engine& engine, const std::string& file, const std::string& name) {
  std::string why;
  auto text = engine.assets().read(file, &why);
  if (!text) throw SceneError(engine.assets().where(file) + ": " + why);
  loadText(engine, *text, engine.assets().where(file), name);
}

void SceneLoader::loadText(Engine& engine, const std::string& text, const std::string& label,
                           const std::string& name) {
  json doc;
  SceneJsonReader reader(doc);
  try {
    json::sax_parse(text, &reader);
  } catch (const json::parse_error& e) {
    // The library's text reads "[json.exception.parse_error.101] parse error at
    // line 3, column 20: syntax error ..."; keep only what went wrong.
    std::string what = e.what();
    auto pos = what.find(": ", what.find("parse error"));
    if (pos != std::string::npos) what = what.substr(pos + 2);
    throw SceneError(label + ":" + lineAndColumn(text, e.byte) +
                     ": malformed JSON: " + printable(what));
  } catch (const json::exception& e) {
    // A number beyond the range of a double: "[json.exception.out_of_range.406]
    // number overflow parsing '1e400'".
    std::string what = e.what();
    auto pos = what.find("] ");
    if (pos != std::string::npos) what = what.substr(pos + 2);
    throw SceneError(label + ":" + lineAndColumn(text, reader.errorAt) + ": " + what);
  }
  if (reader.tooDeep)
    throw SceneError(label + ": JSON nests deeper than " + std::to_string(kMaxJsonDepth) +
                     " levels");
  SceneBuilder builder(engine, label);
  builder.build(doc);
  engine.adoptScene(std::move(builder.objects_), std::move(builder.templates_),
                    std::move(builder.settings_), name);
}

}  // namespace pb
