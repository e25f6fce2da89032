/*
 * Turns the JSON text of a scene into game objects and hands them to the engine. loadFile reads
 * the text, loadText parses it, and a SceneBuilder first creates the objects with unconfigured
 * components, then applies settings and runs checks once all of them exist. adoptScene comes last,
 * so a SceneError thrown before it leaves the half-built objects to be destroyed with the builder.
 * The builder keeps pointers into the parsed document, which must therefore outlive build.
 */
#include "platform/scene_loader.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/class_registry.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/transform_math.h"

namespace pb {
namespace {

using json = nlohmann::json;

const std::set<std::string, std::less<>> kObjectKeys = {
    "name", "tag", "active", "position", "rotation", "scale", "components", "children"};
const std::set<std::string, std::less<>> kSceneKeys = {"objects", "templates", "settings"};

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
      settings_ = doc["settings"];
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

  // Finds the object a field refers to, while applySettings loads that field.
  // "templates/Enemy/Gun" looks for the root Enemy among the templates and asks it for the
  // descendant "Gun"; a path without the prefix searches the scene objects.
  GameObject* resolve(const std::string& path) override {
    bool tmpl = path.starts_with("templates/");
    // 10 is the length of "templates/".
    std::string_view rest = tmpl ? std::string_view(path).substr(10) : std::string_view(path);
    auto slash = rest.find('/');
    std::string_view first = rest.substr(0, slash);
    for (auto& o : tmpl ? templates_ : objects_) {
      // The lists hold children as well, so objects with a parent are passed over: the first
      // segment must name a root.
      if (o->parent() || o->name() != first) continue;
      GameObject* hit =
          slash == std::string_view::npos ? o.get() : o->findDescendant(rest.substr(slash + 1));
      // Roots may share a name; when one lacks the descendant, the next root of that name is
      // tried.
      if (hit) return hit;
    }
    throw FieldError(std::string(tmpl ? "no template at '" : "no object at '") + path + "'");
  }

  // Each list is flat and owns its objects, children included, with a parent placed before its
  // children.
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<GameObject>> templates_;
  // Stays an empty object when the file has no settings.
  json settings_ = json::object();

 private:
  // A component that exists but has not had its settings applied. The path is kept for error
  // messages.
  struct Pending {
    Component* component;
    // Points into the document passed to build; not a copy.
    const json* spec;
    std::string objectPath;
  };

  // Empty parts are left out, so an error about the file as a whole reads "label: what", and one
  // about a field names object, component and field in that order.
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
    for (auto& o : list) readObject(o, nullptr, tmpl ? "templates/" : "", tmpl);
  }

  // `bad` must throw: the code after each call takes for granted that the shape was right.
  static glm::vec3 vec3(const json& j, const std::function<void(const std::string&)>& bad) {
    if (!j.is_array() || j.size() != 3) bad("expected a list of 3 numbers");
    glm::vec3 v;
    for (int i = 0; i < 3; ++i) {
      if (!j[i].is_number()) bad("expected a list of 3 numbers");
      v[i] = j[i].get<float>();
    }
    return v;
  }

  // Creates one object, then its components, then its children by recursion. References are not
  // resolved here, because the objects they name may come later in the file.
  void readObject(const json& spec, GameObject* parent, const std::string& prefix, bool tmpl) {
    // A template parent's path() loses its first 10 characters, the length of "templates/",
    // because `prefix` supplies them again: a child of Enemy gets "templates/Enemy/" in front of
    // its name.
    std::string parentPath = parent ? prefix + parent->path().substr(tmpl ? 10 : 0) + "/" : prefix;
    if (!spec.is_object()) fail(parentPath + "?", "an object must be a JSON object");
    if (!spec.contains("name") || !spec["name"].is_string() ||
        spec["name"].get<std::string>().empty())
      fail(parentPath + "?", "every object needs a non-empty text 'name'");
    std::string name = spec["name"];
    std::string path = parentPath + name;
    // resolve splits paths at '/', so a name containing one could not be found.
    if (name.find('/') != std::string::npos) fail(path, "object names cannot contain '/'");
    // Paths below such a root would begin with "templates/", and resolve would search the
    // templates for them. Children and templates may carry the name, as their paths start
    // differently.
    if (!parent && !tmpl && name == "templates")
      fail(path, "'templates' is reserved for template references; rename the object");
    for (auto& [key, value] : spec.items())
      if (!kObjectKeys.count(key)) fail(path, "unknown key '" + key + "'");

    auto owned = std::make_unique<GameObject>(engine_, name);
    // This reference outlives the move below and later growth of the list, since only the
    // unique_ptr moves, not the object.
    GameObject& o = *owned;
    (tmpl ? templates_ : objects_).push_back(std::move(owned));
    o.isTemplate_ = tmpl;
    if (parent) {
      // Parent and child are linked by plain pointers; ownership stays with the flat list.
      o.parent_ = parent;
      parent->children_.push_back(&o);
    }
    // Makes the throwing callback for vec3. It holds copies of path and key, and gives messages
    // such as "position: expected a list of 3 numbers".
    auto bad = [&](const std::string& key) {
      return [this, path, key](const std::string& what) { fail(path, key + ": " + what); };
    };
    if (spec.contains("tag")) {
      if (!spec["tag"].is_string()) fail(path, "tag: expected a text");
      o.tag_ = spec["tag"];
    }
    if (spec.contains("active")) {
      if (!spec["active"].is_boolean()) fail(path, "active: expected true or false");
      o.activeOwn_ = spec["active"];
    }
    if (spec.contains("position")) o.localPosition_ = vec3(spec["position"], bad("position"));
    if (spec.contains("scale")) {
      const json& s = spec["scale"];
      // A single number scales all axes alike: 2 becomes (2, 2, 2).
      o.localScale_ = s.is_number() ? glm::vec3(s.get<float>()) : vec3(s, bad("scale"));
    }
    if (spec.contains("rotation")) {
      const json& r = spec["rotation"];
      bool ok = r.is_array() && (r.size() == 3 || r.size() == 4);
      // `ok` in the loop condition keeps a value of the wrong shape from being indexed and ends
      // the loop at the first entry that is not a number.
      for (size_t i = 0; ok && i < r.size(); ++i) ok = r[i].is_number();
      if (!ok) fail(path, "rotation: expected [x, y, z] in degrees or a quaternion [x, y, z, w]");
      // glm builds a quaternion from a vec3 of Euler angles in radians, hence the conversion: 180
      // degrees become about 3.14. Four numbers are handed on in file order.
      if (r.size() == 3)
        o.localRotation_ = glm::quat(
            glm::radians(glm::vec3(r[0].get<float>(), r[1].get<float>(), r[2].get<float>())));
      else
        o.localRotation_ = rawQuaternion(r[0], r[1], r[2], r[3]);
    }
    if (spec.contains("components")) {
      const json& comps = spec["components"];
      if (!comps.is_array()) fail(path, "components: expected a list");
      for (auto& cs : comps) {
        if (!cs.is_object() || !cs.contains("kind") || !cs["kind"].is_string())
          fail(path, "every component needs a text 'kind'");
        std::string kind = cs["kind"];
        const ClassInfo* info = ClassRegistry::instance().find(kind);
        if (!info) fail(path, "unknown component kind", kind);
        auto c = info->create();
        c->info_ = info;
        // Taken before the move empties `c`; the pending entry needs the pointer after the object
        // has received the component.
        Component* raw = c.get();
        o.attachComponent(std::move(c));
        pending_.push_back({raw, &cs, path});
      }
    }
    if (spec.contains("children")) {
      const json& kids = spec["children"];
      if (!kids.is_array()) fail(path, "children: expected a list");
      // The prefix goes down unchanged; each child derives its own path from its parent.
      for (auto& k : kids) readObject(k, &o, prefix, tmpl);
    }
  }

  // Loads each key through the field description of the component's class. A field the JSON does
  // not mention keeps the value it had after creation.
  void applySettings(const Pending& p) {
    Component& c = *p.component;
    const std::string kind(c.kind());
    for (auto& [key, value] : p.spec->items()) {
      // Already used by readObject to choose the class.
      if (key == "kind") continue;
      // Handled here for each kind of component, so it needs no field description and is matched
      // before the class's own fields.
      if (key == "enabled") {
        if (!value.is_boolean()) fail(p.objectPath, "expected true or false", kind, key);
        c.enabled_ = value;
        continue;
      }
      const FieldInfo* f = c.classInfo().field(key);
      if (!f) fail(p.objectPath, "unknown setting", kind, key);
      try {
        f->load(c, value, *this);
      } catch (const FieldError& e) {
        // A loader's error does not carry the object's path, so it is turned into a SceneError
        // that names object, component and field. The json exceptions below, such as a text where
        // a number is wanted, get the same treatment.
        fail(p.objectPath, e.what(), kind, key);
      } catch (const json::exception& e) {
        fail(p.objectPath, e.what(), kind, key);
      }
    }
  }

  // Goes through the fields of the class rather than the JSON keys, so fields the scene left out
  // are checked too.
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
      // No field is named, because this check concerns the component as a whole.
      fail(p.objectPath, e.what(), info.kind);
    }
  }

  Engine& engine_;
  std::string label_;
  std::vector<Pending> pending_;
};

namespace {

// Turns the parser's position, which counts bytes from 1, into "line:column", both also from 1.
// Only the bytes before that position are walked: for "{", a newline, a space and "x", byte 4
// gives 2:2, the place of the "x". Columns count bytes, so a multi-byte UTF-8 character advances
// them by more than one.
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
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    // The library's text reads "[json.exception.parse_error.101] parse error at
    // line 3, column 20: syntax error ..."; keep only what went wrong.
    std::string what = e.what();
    // The search starts at "parse error" with a space, which skips the "parse_error" in the
    // bracketed id; the first ": " after it ends the position. If either is not found, the text is
    // kept whole.
    auto pos = what.find(": ", what.find("parse error"));
    if (pos != std::string::npos) what = what.substr(pos + 2);
    throw SceneError(label + ":" + lineAndColumn(text, e.byte) + ": malformed JSON: " + what);
  }
  SceneBuilder builder(engine, label);
  builder.build(doc);
  engine.adoptScene(std::move(builder.objects_), std::move(builder.templates_),
                    std::move(builder.settings_), name);
}

}  // namespace pb
