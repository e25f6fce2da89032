// Scene files: what a good file gives, and one clear message for each kind
// of bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "temp_dir.h"

namespace pb {

// Loads scene texts into a quiet engine and checks either the resulting objects and field values
// or the exact text of the error. This component carries one field for each kind of value a scene
// can set, and its registration below lets the JSON name it as a kind. Good texts are read back
// through object paths; bad ones run through one parameterized test that also checks that the
// earlier scene survives. The last test writes a scene manifest to a temporary folder and checks
// which scene names are accepted.
class Settings : public Component {
 public:
  float speed = 2;
  int count = 3;
  bool on = false;
  std::string clip;
  glm::vec3 target{0};
  std::vector<std::string> clips;
  std::vector<glm::vec3> route;
  // Both references are written as paths in the JSON. A path that begins with "templates/" is
  // looked up among the templates, and a failed lookup then speaks of a template instead of an
  // object.
  ObjectRef other;
  ObjectRef spawn;
};

// The text given for each field is the JSON key, and it is matched with its exact case: "Speed" is
// refused as an unknown setting while "speed" is accepted. Renaming a key here breaks the scene
// texts and the expected messages below.
PB_COMPONENT(Settings) {
  c.field("speed", &Settings::speed);
  c.field("count", &Settings::count);
  c.field("on", &Settings::on);
  c.field("clip", &Settings::clip);
  c.field("target", &Settings::target);
  c.field("clips", &Settings::clips);
  c.field("route", &Settings::route);
  c.field("other", &Settings::other);
  c.field("spawn", &Settings::spawn);
}

namespace {

TEST(SceneLoaderTest, ReadsEveryKindOfSetting) {
  Engine engine(EngineConfig::quiet());
  // The cow refers to "barn/door" and "templates/milk", which both come later in the text, so
  // references can only be resolved once all objects and templates exist. Moving the cow to the
  // end would lose that check.
  engine.loadSceneText(R"({
    "settings": { "physicsStep": 0.01 },
    "objects": [
      { "name": "cow", "tag": "Animal", "position": [1, 2, 3], "scale": 2, "rotation": [0, 180, 0],
        "components": [ { "kind": "Settings", "speed": 1.5, "count": 7, "on": true, "clip": "moo",
          "target": [4, 5, 6], "clips": ["a", "b"], "route": [[1, 0, 0], [2, 0, 0]],
          "other": "barn/door", "spawn": "templates/milk" } ] },
      { "name": "barn", "active": false, "children": [ { "name": "door" } ] }
    ],
    "templates": [ { "name": "milk", "components": [ { "kind": "Settings", "enabled": false } ] } ]
  })",
                       "farm.json");
  GameObject* cow = engine.findPath("cow");
  ASSERT_NE(cow, nullptr);
  auto* s = cow->get<Settings>();
  EXPECT_EQ(cow->tag(), "Animal");
  // A single number for the scale applies to all three axes.
  EXPECT_EQ(cow->localScale(), glm::vec3(2));
  // Three rotation numbers are angles in degrees. Half a turn about y is the quaternion with y =
  // sin(90°) = 1 and w = 0, and its negative is the same rotation, so only the size of y is
  // compared.
  EXPECT_NEAR(std::abs(cow->localRotation().y), 1.0f, 1e-5);
  // 1.5 has an exact binary form, so comparing for equality is sound here; a value such as 0.1
  // would have to be compared with the float literal.
  EXPECT_EQ(s->speed, 1.5f);
  EXPECT_EQ(s->count, 7);
  EXPECT_TRUE(s->on);
  EXPECT_EQ(s->clip, "moo");
  EXPECT_EQ(s->target, glm::vec3(4, 5, 6));
  EXPECT_EQ(s->clips, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(s->route.size(), 2u);
  EXPECT_EQ(s->other.get(), engine.findPath("barn/door"));
  EXPECT_EQ(s->spawn.get(), engine.findPath("templates/milk"));
  // "enabled" is not among the fields registered above, yet it is accepted: it belongs to every
  // component entry, not to this kind.
  EXPECT_FALSE(engine.findPath("templates/milk")->get<Settings>()->enabled());
  // The door has no "active" key of its own; it is inactive because its parent barn is.
  EXPECT_FALSE(engine.findPath("barn/door")->activeInHierarchy());
  EXPECT_EQ(engine.sceneSettings().physicsStep, 0.01);
}

// `depth` objects, each the only child of the one before.
std::string chain(int depth) {
  // For a depth of 2 the result is {"objects": [{"name": "n", "children": [{"name": "n"}]}]}. All
  // objects share the name "n", which is allowed because each is the only child of its parent.
  std::string s = R"({"objects": [)";
  for (int i = 0; i < depth; ++i)
    s += std::string(i ? R"(, "children": [)" : "") + R"({"name": "n")";
  // Every level but one closes both its object and the children list around it. The last brace
  // belongs to the outermost object, whose list is closed by the return line.
  for (int i = 0; i < depth; ++i) s += i + 1 < depth ? "}]" : "}";
  return s + "]}";
}

// Gives the path of the innermost object of a chain with the same depth, for example "n/n/n" for
// 3. The depth must be at least 1, as a depth of 0 would still give "n".
std::string chainPath(int depth) {
  std::string p = "n";
  for (int i = 1; i < depth; ++i) p += "/n";
  return p;
}

TEST(SceneLoaderTest, DeepestNestingHugeQuaternionsAndUnreferencedTwinsLoad) {
  Engine engine(EngineConfig::quiet());
  // 64 levels is the deepest nesting accepted; the bad cases below use 65 to show the refusal, so
  // the two numbers must move together with the limit.
  std::string deep = chain(64);
  // The chain text ends in "]}", so two characters before its end is just inside the top-level
  // list, and the inserted objects become siblings of the outermost "n". The two twins load
  // because no reference names them; the ambiguous reference case below shows the refusal once one
  // does.
  deep.insert(deep.size() - 2, R"(, {"name": "twin"}, {"name": "twin"},
    {"name": "turned", "rotation": [0, 3e38, 0, 3e38]})");
  engine.loadSceneText(deep, "deep.json");
  EXPECT_NE(engine.findPath(chainPath(64)), nullptr);
  // Four rotation numbers are a quaternion in the order x, y, z, w. 3e38 still fits a float, but
  // its square does not, so a length computed in floats would become infinite and the result zero.
  // Scaled properly, y and w are equal and each is the square root of one half, about 0.7071.
  glm::quat q = engine.findPath("turned")->localRotation();
  EXPECT_NEAR(q.y, std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6);
}

// One refused scene text. The first member also supplies the name of the test, so it has to stay
// unique even after every character other than a letter or digit has become an underscore.
struct BadCase {
  std::string what;
  std::string text;
  std::string message;  // the whole message after the file name
};

// GoogleTest finds this function by argument lookup, so it must stay in the namespace of BadCase.
// Without it a failure would print the parameter as raw bytes instead of the short label.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class BadSceneTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSceneTest, IsRefusedWithOneClearMessageAndTheSceneStays) {
  Engine engine(EngineConfig::quiet());
  // A good scene comes first, so that the checks at the end can tell a load that changed nothing
  // from one that had already cleared the old scene before it met the error.
  engine.loadSceneText(R"({"objects": [{"name": "keep"}]})", "good.json");
  try {
    engine.loadSceneText(GetParam().text, "bad.json");
    // FAIL returns from the test at once, so the checks after the try block run only for a text
    // that was refused. An exception of another type is not caught here and fails the test as
    // well.
    FAIL() << "accepted";
  } catch (const SceneError& e) {
    // The whole message is compared, not a part of it. The loader puts the label passed to
    // loadSceneText in front, so the expected texts begin with the colon that follows it.
    EXPECT_EQ(std::string(e.what()), "bad.json" + GetParam().message);
  }
  EXPECT_NE(engine.findPath("keep"), nullptr);
  // The scene name also has to be the old one: a refused text must not leave its label behind.
  EXPECT_EQ(engine.sceneName(), "good.json");
}

// Messages come in two forms. Errors found while parsing give line and column, as in ":3:20" for
// the second comma of the first case; later ones give object path, component, field and list
// entry, with entries counted from 0. The number cases sit on that border: 1e400 does not fit a
// double and fails in the parser, while 1e39 parses but exceeds a float and is refused where it is
// used. 4294967297 is 2^32 + 1, which would turn into 1 if it were cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    ::testing::Values(
        BadCase{"malformed", "{\n  \"objects\": [\n    { \"name\": \"a\" ,, }\n  ]\n}",
                ":3:20: malformed JSON: syntax error while parsing object key - unexpected ','; "
                "expected string literal"},
        BadCase{"unknown kind", R"({"objects": [{"name": "a", "children": [{"name": "b",
                  "components": [{"kind": "Flier"}]}]}]})",
                ": object 'a/b': component 'Flier': unknown component kind"},
        BadCase{"unknown setting", R"({"objects": [{"name": "a", "components": [{"kind": "Settings",
                  "Speed": 1}]}]})",
                ": object 'a': component 'Settings': field 'Speed': unknown setting"},
        BadCase{
            "text for a number", R"({"objects": [{"name": "a", "components": [{"kind": "Settings",
                  "speed": "fast"}]}]})",
            ": object 'a': component 'Settings': field 'speed': expected a number, got \"fast\""},
        BadCase{
            "fraction for a whole number", R"({"objects": [{"name": "a", "components": [{"kind":
                  "Settings", "count": 1.5}]}]})",
            ": object 'a': component 'Settings': field 'count': expected a whole number, got 1.5"},
        BadCase{"bad list entry", R"({"objects": [{"name": "a", "components": [{"kind": "Settings",
                  "route": [[1, 2, 3], [1, 2]]}]}]})",
                ": object 'a': component 'Settings': field 'route': entry 1: expected a list of 3 "
                "numbers, got [1,2]"},
        BadCase{"missing object", R"({"objects": [{"name": "a", "components": [{"kind": "Settings",
                  "other": "b/c"}]}, {"name": "b"}]})",
                ": object 'a': component 'Settings': field 'other': no object at 'b/c'"},
        BadCase{
            "missing template", R"({"objects": [{"name": "a", "components": [{"kind": "Settings",
                  "spawn": "templates/egg"}]}]})",
            ": object 'a': component 'Settings': field 'spawn': no template at 'templates/egg'"},
        BadCase{"unknown object key", R"({"objects": [{"name": "a", "postion": [1, 2, 3]}]})",
                ": object 'a': unknown key 'postion'"},
        BadCase{"rigid body without a collider",
                R"({"objects": [{"name": "nut", "components": [{"kind": "Rigidbody"}],
                  "children": [{"name": "zone", "components": [{"kind": "SphereCollider",
                  "isTrigger": true}]}]}]})",
                ": object 'nut': component 'Rigidbody': a rigid body needs a collider that is not "
                "a trigger, on its object or below"},
        BadCase{"bone clip of a missing part",
                R"({"objects": [{"name": "boat", "components": [{"kind": "BoneAnimator", "clips":
                  [{"name": "rock", "parts": [{"part": "Hull/Sail", "keys": [{"time": 0}]}]}]}],
                  "children": [{"name": "Hull"}]}]})",
                ": object 'boat': component 'BoneAnimator': clip rock moves part 'Hull/Sail', "
                "which is not below boat"},
        BadCase{"nameless object", R"({"objects": [{"name": "a", "children": [{"tag": "x"}]}]})",
                ": object 'a/?': every object needs a non-empty text 'name'"},
        BadCase{"number beyond a double",
                R"({"objects": [{"name": "a", "position": [1e400, 0, 0]}]})",
                ":1:45: number overflow parsing '1e400'"},
        BadCase{"number beyond a float",
                R"({"objects": [{"name": "a", "components": [{"kind": "Settings",
                  "speed": 1e39}]}]})",
                ": object 'a': component 'Settings': field 'speed': expected a number within the "
                "range of a float, got 1e+39"},
        BadCase{"vector beyond a float",
                R"({"objects": [{"name": "a", "components": [{"kind": "Settings",
                  "target": [0, 1e308, 0]}]}]})",
                ": object 'a': component 'Settings': field 'target': expected a number within the "
                "range of a float, got 1e+308"},
        BadCase{"whole number beyond an int", R"({"objects": [{"name": "a", "components": [{"kind":
                  "Settings", "count": 4294967297}]}]})",
                ": object 'a': component 'Settings': field 'count': expected a whole number within "
                "the range of an int, got 4294967297"},
        BadCase{"position beyond a float",
                R"({"objects": [{"name": "a", "position": [1e39, 0, 0]}]})",
                ": object 'a': position: expected a number within the range of a float, got 1e+39"},
        BadCase{"scale beyond a float", R"({"objects": [{"name": "a", "scale": -1e39}]})",
                ": object 'a': scale: expected a number within the range of a float, got -1e+39"},
        BadCase{"rotation beyond a float",
                R"({"objects": [{"name": "a", "rotation": [0, 0, 1e39]}]})",
                ": object 'a': rotation: expected a number within the range of a float, got 1e+39"},
        BadCase{"box size beyond a float", R"({"objects": [{"name": "a", "components": [{"kind":
                  "BoxCollider", "size": [1e308, 1, 1]}]}]})",
                ": object 'a': component 'BoxCollider': field 'size': expected a number within the "
                "range of a float, got 1e+308"},
        BadCase{"flat box", R"({"objects": [{"name": "a", "components": [{"kind": "BoxCollider",
                  "size": [10, 0, 10]}]}]})",
                ": object 'a': component 'BoxCollider': field 'size': expected numbers above 0, "
                "got [10,0,10]"},
        BadCase{"negative radius", R"({"objects": [{"name": "a", "components": [{"kind":
                  "SphereCollider", "radius": -2}]}]})",
                ": object 'a': component 'SphereCollider': field 'radius': expected a number above "
                "0, got -2"},
        BadCase{"zero orthographic size", R"({"objects": [{"name": "a", "components": [{"kind":
                  "Camera", "orthographicSize": 0}]}]})",
                ": object 'a': component 'Camera': field 'orthographicSize': expected a number "
                "above 0, got 0"},
        BadCase{"nesting too deep", chain(65),
                ": object '" + chainPath(65) + "': objects nest deeper than 64 levels"},
        BadCase{"JSON nesting too deep", std::string(300, '[') + std::string(300, ']'),
                ": JSON nests deeper than 256 levels"},
        BadCase{"name of white space",
                R"({"objects": [{"name": "a", "children": [{"name": " \t"}]}]})",
                ": object 'a/?': an object name cannot be only white space"},
        BadCase{"name with a slash", R"({"objects": [{"name": "a/b"}]})",
                ": object 'a/b': object names cannot contain '/'"},
        BadCase{"name with a control character", R"({"objects": [{"name": "a\u0007b"}]})",
                ": object '?': object names cannot contain control characters"},
        BadCase{
            "text that is not UTF-8", "{\"objects\": [{\"name\": \"a\", \"tag\": \"\xff\"}]}",
            ":1:36: malformed JSON: syntax error while parsing value - invalid string: ill-formed "
            "UTF-8 byte; last read: '\"\\xFF'"},
        BadCase{"ambiguous reference",
                R"({"objects": [{"name": "a", "components": [{"kind": "Settings",
                  "other": "b/c"}]}, {"name": "b", "children": [{"name": "c"}]},
                  {"name": "b", "children": [{"name": "c"}]}]})",
                ": object 'a': component 'Settings': field 'other': 'b/c' matches more than one "
                "object"},
        BadCase{"picture out of the content folder", R"({"objects": [{"name": "a", "components":
                  [{"kind": "SpriteRenderer", "picture": "../../etc/hen.png"}]}]})",
                ": object 'a': component 'SpriteRenderer': field 'picture': expected a path inside "
                "the content folder, got \"../../etc/hen.png\""},
        BadCase{"absolute sound path", R"({"objects": [{"name": "a", "components":
                  [{"kind": "SoundSource", "clip": "/usr/share/sounds/moo.ogg"}]}]})",
                ": object 'a': component 'SoundSource': field 'clip': expected a path inside the "
                "content folder, got \"/usr/share/sounds/moo.ogg\""},
        BadCase{
            "frame picture out of the content folder", R"({"objects": [{"name": "a",
                  "components": [{"kind": "SpriteAnimator", "clips": [{"name": "run", "frames":
                  ["a.png", {"picture": "x/../../b.png"}]}]}]}]})",
            ": object 'a': component 'SpriteAnimator': field 'clips': entry 0: frames: entry 1: "
            "picture: expected a path inside the content folder, got \"x/../../b.png\""},
        BadCase{
            "bad clip key time",
            R"({"objects": [{"name": "a", "components": [{"kind": "ClipAnimator",
                  "clips": [{"name": "hop", "keys": [{"time": "soon"}]}]}]}]})",
            ": object 'a': component 'ClipAnimator': field 'clips': entry 0: clip hop: entry 0: "
            "time: expected a number, got \"soon\""},
        BadCase{"unknown shape", R"({"objects": [{"name": "sun", "components": [{"kind":
                  "ShapeRenderer", "shape": "circle"}]}]})",
                ": object 'sun': component 'ShapeRenderer': field 'shape': expected one of "
                "rectangle, ellipse, got \"circle\""},
        BadCase{"unknown alignment", R"({"objects": [{"name": "title", "components": [{"kind":
                  "UILabel", "alignment": "middle"}]}]})",
                ": object 'title': component 'UILabel': field 'alignment': expected one of left, "
                "center, right, got \"middle\""},
        BadCase{"operation the target lacks",
                R"({"objects": [{"name": "GUI", "components": [{"kind": "GUIBackButton"}],
                  "children": [{"name": "Back", "components": [{"kind": "UIButton",
                  "onClick": [{"target": "GUI", "operation": "BackToMenu"}]}]}]}]})",
                ": object 'GUI/Back': component 'UIButton': field 'onClick': entry 0: 'GUI' has "
                "no operation 'BackToMenu' (it has: BackToMainMenu)"},
        BadCase{"operation of another component kind",
                R"({"objects": [{"name": "Back", "components": [{"kind": "GUIBackButton"},
                  {"kind": "UIButton", "onClick": [{"target": "Back", "component": "LoadLevel",
                  "operation": "BackToMainMenu"}]}]}]})",
                ": object 'Back': component 'UIButton': field 'onClick': entry 0: 'Back' has no "
                "component LoadLevel"},
        BadCase{"clip the animator lacks",
                R"({"objects": [{"name": "hen", "components": [{"kind": "ClipAnimator", "clips":
                  [{"name": "hop", "keys": [{"time": 0, "scale": 1}]}]},
                  {"kind": "StartAnimOnTouch", "playDefault": "hop", "playTouch": "cluck"}]}]})",
                ": object 'hen': component 'StartAnimOnTouch': field 'playTouch': the ClipAnimator "
                "has no clip 'cluck' (it has: hop)"},
        BadCase{"clip in a list the animator lacks",
                R"({"objects": [{"name": "donkey", "components": [{"kind": "ClipAnimator",
                  "clips": [{"name": "hop", "keys": [{"time": 0, "scale": 1}]}]},
                  {"kind": "StartAnimOnTouchMultiAnim", "PlayOnTouch": ["hop", "", "hpo"]}]}]})",
                ": object 'donkey': component 'StartAnimOnTouchMultiAnim': field 'PlayOnTouch': "
                "entry 2: the ClipAnimator has no clip 'hpo' (it has: hop)"},
        BadCase{"default clip the animator lacks",
                R"({"objects": [{"name": "cow", "components": [{"kind": "SpriteAnimator",
                  "defaultClip": "moo", "clips": []}]}]})",
                ": object 'cow': component 'SpriteAnimator': field 'defaultClip': the "
                "SpriteAnimator has no clip 'moo' (it has: none)"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name and needs each
      // name to be unique in the suite. "text that is not UTF-8" becomes "text_that_is_not_UTF_8".
      std::string n = info.param.what;
      for (auto& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(SceneLibraryTest, NamesComeFromTheManifestAndIgnoreCase) {
  test::TempDir dir("pb-scenes");
  std::filesystem::create_directories(dir / "scenes");
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // on disk before the engine opens them.
  std::ofstream(dir / "scenes" / "MainMenu.json") << R"({"objects": [{"name": "menu"}]})";
  std::ofstream(dir / "scenes" / "Unlisted.json") << R"({"objects": [{"name": "u"}]})";
  std::ofstream(dir / "manifest.json") << R"({"scenes": ["MainMenu"]})";
  {
    // The block ends the engine's life before the manifest is rewritten and removed below.
    EngineConfig c = EngineConfig::quiet();
    c.contentDir = dir.string();
    Engine engine(c);
    engine.loadSceneNow("mainmenu");
    // The lookup ignores case, but the scene then carries the name as the manifest spells it.
    EXPECT_EQ(engine.sceneName(), "MainMenu");
    EXPECT_NE(engine.findPath("menu"), nullptr);
    // A file the manifest does not list is not a scene of the game.
    EXPECT_FALSE(engine.scenes().find("Unlisted"));
  }
  // Writes the given manifest over the previous one and expects the library to refuse it as it is
  // built. Each call replaces the whole file, so the calls do not depend on each other.
  auto refused = [&](const std::string& manifest, const std::string& expected) {
    if (manifest.empty())
      std::filesystem::remove(dir / "manifest.json");
    else
      std::ofstream(dir / "manifest.json") << manifest;
    try {
      SceneLibrary lib{AssetSource(dir.string())};
      // This failure does not end the test, so the remaining manifests are still tried.
      ADD_FAILURE() << "accepted: " << manifest;
    } catch (const SceneError& e) {
      // Only a part of the message is compared, as the full text can hold the path of the
      // temporary folder, which is not known beforehand.
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("manifest.json"), std::string::npos) << e.what();
    }
  };
  // Since lookup ignores case, two names that differ only in case would both answer to the same
  // request.
  refused(R"({"scenes": ["MainMenu", "mainmenu"]})", "duplicate scene name");
  // Names stand for files in the scenes folder, so one with path parts, which could lead out of
  // it, is refused.
  refused(R"({"scenes": ["../secret"]})", "is not a scene name");
  refused(R"({"scenes": [1, 2]})", "1: a scene name must be a text");
  refused(R"({"scenes": [""]})", "\"\" is not a scene name");
  refused(R"({"scenes": "MainMenu"})", "a list \"scenes\" of names");
  // A missing manifest is treated differently from a bad one: building the library succeeds, and
  // the reason is kept for the message given when a scene is asked for. That way the message can
  // name both the scene and the file that could not be opened.
  std::filesystem::remove(dir / "manifest.json");
  SceneLibrary none{AssetSource(dir.string())};
  EXPECT_EQ(none.missingMessage("MainMenu"),
            "no scene named 'MainMenu' in the scene manifest " + (dir / "manifest.json").string() +
                ": cannot be opened (the build writes it from the files in scenes/)");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pb
