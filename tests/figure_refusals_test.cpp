// Scene files that leave out what a self-running figure needs are refused at
// load with one message naming the object, the component and what is missing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/core/engine.h"

namespace pb {
namespace {

// Loads deliberately incomplete scenes into an engine and checks both halves of a refusal: the
// exact error text, and that the scene loaded earlier is still there. Each table row gives a
// label, a JSON fragment and the tail of the expected message. The one test body wraps the
// fragment into a scene text, loads it as bad.json and compares the thrown SceneError as a whole
// string. The label serves twice, as the printed parameter and, once cleaned, as the test's name,
// so labels must stay distinct after cleaning.
struct Refusal {
  const char* what;
  const char* objects;  // the scene's objects, a JSON list body
  const char* message;  // what follows "bad.json"
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal. Without it a failing case would be printed as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class FigureRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(FigureRefusal, IsRefusedAtLoadAndTheSceneStays) {
  Engine engine(EngineConfig::quiet());
  // A valid scene goes in first, so that the failed load has something it could wrongly destroy.
  engine.loadSceneText(R"({"objects": [{"name": "keep"}]})", "good.json");
  try {
    // The fragment lands inside the array's brackets, so a row may list several objects with
    // commas between them but brings no outer brackets.
    engine.loadSceneText(std::string(R"({"objects": [)") + GetParam().objects + "]}", "bad.json");
    // FAIL returns from the test at once and throws nothing, so an accepted scene ends here and
    // the handler below is not involved.
    FAIL() << "accepted";
  } catch (const SceneError& e) {
    EXPECT_EQ(std::string(e.what()), std::string("bad.json") + GetParam().message);
  }
  EXPECT_NE(engine.findPath("keep"), nullptr);
}

// Where a figure has several needs, its rows supply the others, so that the expected message
// cannot be displaced by another gap. The boat with the clip 'sway', for instance, has both
// markers and the animator, and lacks just the name 'default'.
INSTANTIATE_TEST_SUITE_P(
    Cases, FigureRefusal,
    ::testing::Values(
        Refusal{
            "door without marker",
            R"({"name": "Door", "components": [{"kind": "SoundSource"}, {"kind": "OpenDoor"}]})",
            ": object 'Door': component 'OpenDoor': needs its OpenPos marker"},
        Refusal{"door without sound",
                R"({"name": "Door", "components": [{"kind": "OpenDoor", "OpenPos": "Mark"}]},
                   {"name": "Mark"})",
                ": object 'Door': component 'OpenDoor': needs a SoundSource on its object"},
        Refusal{"gable figure without sound",
                R"({"name": "Roof", "children": [{"name": "Owl", "components": [
                   {"kind": "GiebelTier"}]}]})",
                ": object 'Roof/Owl': component 'GiebelTier': needs a SoundSource on its object"},
        Refusal{"bee with an empty flower container",
                R"({"name": "Bee", "components": [{"kind": "beefly", "flowersCountainer": "Meadow",
                   "AirPointCountainer": "Air"}]}, {"name": "Meadow"},
                   {"name": "Air", "children": [{"name": "a"}]})",
                ": object 'Bee': component 'beefly': flowersCountainer 'Meadow' has no children"},
        Refusal{"bee with an empty air container",
                R"({"name": "Bee", "components": [{"kind": "beefly", "flowersCountainer": "Meadow",
                   "AirPointCountainer": "Air"}]}, {"name": "Air"},
                   {"name": "Meadow", "children": [{"name": "f"}]})",
                ": object 'Bee': component 'beefly': AirPointCountainer 'Air' has no children"},
        Refusal{
            "bee without air points",
            R"({"name": "Bee", "components": [{"kind": "beefly", "flowersCountainer": "Meadow"}]},
                   {"name": "Meadow", "children": [{"name": "f"}]})",
            ": object 'Bee': component 'beefly': needs its AirPointCountainer"},
        Refusal{"boat without end marker",
                R"({"name": "Boat", "components": [{"kind": "BoneAnimator", "clips": [{"name":
                   "default", "parts": [{"part": "Sail", "keys": [{"time": 0}]}]}]},
                   {"kind": "Boot", "StartPos": "Boat"}], "children": [{"name": "Sail"}]})",
                ": object 'Boat': component 'Boot': needs its EndPos marker"},
        Refusal{
            "boat without bone animator",
            R"({"name": "Boat", "components": [{"kind": "Boot", "StartPos": "A", "EndPos": "B"}]},
                   {"name": "A"}, {"name": "B"})",
            ": object 'Boat': component 'Boot': needs a BoneAnimator on its object"},
        Refusal{"boat without its clip",
                R"({"name": "Boat", "components": [{"kind": "BoneAnimator", "clips": [{"name":
                   "sway", "parts": [{"part": "Sail", "keys": [{"time": 0}]}]}]},
                   {"kind": "Boot", "StartPos": "A", "EndPos": "B"}], "children": [{"name": "Sail"}]},
                   {"name": "A"}, {"name": "B"})",
                ": object 'Boat': component 'Boot': its BoneAnimator has no clip named 'default'"}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in these names: "door without
      // marker" becomes "door_without_marker".
      std::string n = info.param.what;
      for (auto& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
}  // namespace pb
