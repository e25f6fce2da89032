// Every level played end to end by the player binary, headless, at a 4:3, a
// 16:9 and a 2:1 screen: each figure that answers a finger is tapped once at
// its picture's centre and must answer in the trace; the scene dump shows
// enough figures of enough kinds; no figure sits outside the screen or under
// the home button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The game's components that answer a finger, and those that run by themselves.
const std::set<std::string> kTapKinds = {"StartAnimationTouch",
                                         "StartAnimationTouchAndPartikel",
                                         "StartAnimOnTouch",
                                         "StartAnimOnTouchMultiAnim",
                                         "ZoomItemOnTouch",
                                         "ZoomItemOnTouchAndPartikel",
                                         "SpawnItemOnTouch",
                                         "OpenDoor",
                                         "GiebelTier",
                                         "beefly",
                                         "Boot",
                                         "DogClick"};
const std::set<std::string> kSelfRunningKinds = {"StartRun", "Coco", "DeleteAfterTime"};

const std::vector<std::string> kLevels = {"Farm", "Forest", "Pond", "Garden", "Beach", "Town"};

struct Screen {
  int width, height;
  float viewHalfHeight;  // the level camera's framing at that shape, world units
};
const Screen kScreens[] = {{1024, 768, 380}, {1280, 720, 300}, {2160, 1080, 270}};

using pb::test::slurp;

json sceneFile(const std::string& level) {
  return json::parse(slurp(fs::path(PB_SOURCE_CONTENT_DIR) / "scenes" / (level + ".json")));
}

// Component kinds of an object of a scene file or of a scene dump (which lists kinds only).
std::vector<std::string> kindsOf(const json& object) {
  std::vector<std::string> out;
  for (auto& c : object.value("components", json::array()))
    out.push_back(c.is_string() ? c.get<std::string>() : c["kind"].get<std::string>());
  return out;
}

bool reacts(const std::vector<std::string>& kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [](auto& k) { return kTapKinds.count(k) > 0; });
}

// A figure that answers a finger, as the scene file places it.
struct Figure {
  std::string path;
  std::set<std::string> copies;  // templates its tap may copy
  bool centredCollider = true;   // the collider's centre is the picture's centre
};

void collectFigures(const json& object, const std::string& parent, std::vector<Figure>& out) {
  const std::string path = parent.empty() ? object["name"].get<std::string>()
                                          : parent + "/" + object["name"].get<std::string>();
  if (path.rfind("GUI", 0) == 0) return;
  if (reacts(kindsOf(object))) {
    Figure f{path, {}, true};
    for (auto& c : object["components"]) {
      if (c.contains("gameObjectToStart")) f.copies.insert(c["gameObjectToStart"]);
      if (c["kind"] == "BoxCollider" && c.contains("center"))
        f.centredCollider = c["center"] == json::array({0, 0, 0});
    }
    out.push_back(f);
  }
  for (auto& child : object.value("children", json::array())) collectFigures(child, path, out);
}

std::vector<Figure> figuresOf(const json& scene) {
  std::vector<Figure> out;
  for (auto& o : scene["objects"]) collectFigures(o, "", out);
  return out;
}

// One trace line: frame, event, the rest.
struct TraceLine {
  int frame;
  std::string event, details;
};

std::vector<TraceLine> parseTrace(const std::string& text) {
  std::vector<TraceLine> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string head, event;
    int frame = 0;
    if (!(words >> head >> frame >> event) || head != "trace") continue;
    std::string rest;
    std::getline(words, rest);
    out.push_back({frame, event, rest.empty() ? rest : rest.substr(1)});
  }
  return out;
}

class LevelsPlayer : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    dir =
        fs::temp_directory_path() / ("pb-levels-" + GetParam() + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the level for `frames` frames at `screen`; returns the exit code.
  int run(const Screen& screen, int frames, const std::string& input) {
    std::ofstream(dir / "input.txt") << input;
    const std::string cmd = std::string(PB_PLAYER) + " --headless --trace --scene " + GetParam() +
                            " --size " + std::to_string(screen.width) + "x" +
                            std::to_string(screen.height) + " --frames " + std::to_string(frames) +
                            " --prefs " + (dir / "prefs").string() + " --input " +
                            (dir / "input.txt").string() + " --dump-scene " +
                            (dir / "dump.json").string() + " 2>" + (dir / "trace").string();
    const int status = std::system(cmd.c_str());
    trace = slurp(dir / "trace");
    dump = json::parse(slurp(dir / "dump.json"), nullptr, false);
    return WEXITSTATUS(status);
  }

  const json* dumped(const std::string& path) const {
    for (auto& o : dump["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }

  fs::path dir;
  std::string trace;
  json dump;
};

TEST_P(LevelsPlayer, EveryFigureAnswersATapAtItsCentreOnEveryScreenShape) {
  const std::vector<Figure> figures = figuresOf(sceneFile(GetParam()));
  ASSERT_GE(figures.size(), 12u) << "figures that answer a finger";
  for (auto& f : figures) EXPECT_TRUE(f.centredCollider) << f.path;

  constexpr int kFirstTap = 20, kTapEvery = 40, kAnswerWithin = 6;
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));

    // Where each figure stands once the scene has started.
    ASSERT_EQ(run(screen, 2, ""), 0) << trace;
    const json* camera = dumped("Main Camera");
    ASSERT_TRUE(camera);
    const float pixelsPerUnit = screen.height / (2.0f * screen.viewHalfHeight);
    const float homeButtonEdge = 122.0f * screen.height / 768.0f;  // its far edge from the corner
    const float margin = 30.0f * pixelsPerUnit;
    for (auto& f : figures) {
      const json* o = dumped(f.path);
      ASSERT_TRUE(o) << f.path;
      const float dx = (*o)["position"][0].get<float>() - (*camera)["position"][0].get<float>();
      const float dy = (*o)["position"][1].get<float>() - (*camera)["position"][1].get<float>();
      const float x = screen.width / 2.0f + dx * pixelsPerUnit;
      const float y = screen.height / 2.0f - dy * pixelsPerUnit;
      EXPECT_TRUE(x > margin && x < screen.width - margin && y > margin &&
                  y < screen.height - margin)
          << f.path << " at " << x << "," << y << " is at the screen's edge or beyond";
      EXPECT_FALSE(x < homeButtonEdge + margin && y < homeButtonEdge + margin)
          << f.path << " sits under the home button";
    }

    // One tap on each figure, each well after the one before.
    std::string input;
    for (size_t i = 0; i < figures.size(); ++i)
      input += std::to_string(kFirstTap + kTapEvery * i) + " tap " + figures[i].path + "\n";
    const int frames = kFirstTap + kTapEvery * static_cast<int>(figures.size()) + 30;
    ASSERT_EQ(run(screen, frames, input), 0) << trace;
    const std::vector<TraceLine> lines = parseTrace(trace);
    for (size_t i = 0; i < figures.size(); ++i) {
      const Figure& f = figures[i];
      const int at = kFirstTap + kTapEvery * static_cast<int>(i);
      const bool answered = std::any_of(lines.begin(), lines.end(), [&](const TraceLine& l) {
        if (l.frame < at || l.frame > at + kAnswerWithin) return false;
        if ((l.event == "anim" || l.event == "sound") && l.details.rfind(f.path + " ", 0) == 0)
          return true;
        return l.event == "copy" && f.copies.count(l.details.substr(0, l.details.find(' '))) > 0;
      });
      EXPECT_TRUE(answered) << f.path << " did not answer its tap in frame " << at;
    }

    // The scene dump holds the level's figures, of at least five kinds.
    std::set<std::string> kinds;
    int reacting = 0;
    for (auto& o : dump["objects"]) {
      const std::vector<std::string> k = kindsOf(o);
      if (reacts(k)) ++reacting;
      for (auto& kind : k)
        if (kTapKinds.count(kind) || kSelfRunningKinds.count(kind)) kinds.insert(kind);
    }
    EXPECT_GE(reacting, 12);
    EXPECT_GE(kinds.size(), 5u);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelsPlayer, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return info.param; });

// Across the five levels beside the farm every tap reaction and every
// self-running figure of the game is placed at least twice.
TEST(Levels, EveryKindOfFigureIsPlacedTwiceBesideTheFarm) {
  std::map<std::string, int> placed;
  std::function<void(const json&)> count = [&](const json& o) {
    for (auto& k : kindsOf(o)) ++placed[k];
    for (auto& child : o.value("children", json::array())) count(child);
  };
  for (auto& level : kLevels) {
    if (level == "Farm") continue;
    const json scene = sceneFile(level);
    for (auto& o : scene["objects"]) count(o);
    for (auto& o : scene.value("templates", json::array())) count(o);
  }
  for (auto* kinds : {&kTapKinds, &kSelfRunningKinds})
    for (auto& kind : *kinds) EXPECT_GE(placed[kind], 2) << kind;
}

}  // namespace
