// Every level of the scene manifest, at eight landscape screens from 4:3 to
// 19.5:9. Played end to end by the player binary, headless: each figure that
// answers a finger is tapped once at its picture's centre and must answer in
// the trace; the scene dump shows enough figures of enough kinds. Started in
// the engine at each screen: every such figure lies wholly on the screen the
// level's camera frames, clear of the home button; its collider is at least
// 10 mm on its short side on a 10.1-inch 1280x800 tablet, and a tap at its
// centre finds it and no neighbour in front.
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

#include "game_levels.h"
#include "platform/core/class_registry.h"
#include "platform/input/camera.h"
#include "platform/input/hit_test.h"
#include "platform/physics/box_collider.h"
#include "platform/render/sprite_renderer.h"
#include "refusing_port.h"
#include "scene_fixture.h"
#include "scene_objects/start_run.h"
#include "temp_dir.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The figures that run by themselves; every other figure answers a finger.
const std::set<std::string> kSelfRunningKinds = {"StartRun", "Coco", "DeleteAfterTime"};

// The game's figures: the kinds registered from the scene objects' folder,
// as the index of the registrations (docs/scene_kinds.md) places them.
const std::set<std::string>& figureKinds() {
  static const std::set<std::string> kinds = [] {
    std::set<std::string> out;
    std::istringstream in(pb::test::slurp(fs::path(PB_SOURCE_DIR) / "docs" / "scene_kinds.md"));
    for (std::string line; std::getline(in, line);) {
      if (!line.starts_with("| `") || line.find("](../src/scene_objects/") == std::string::npos)
        continue;
      std::string kind = line.substr(3, line.find('`', 3) - 3);
      if (pb::ClassRegistry::instance().find(kind)) out.insert(kind);
    }
    return out;
  }();
  return kinds;
}

// The figures that answer a finger.
const std::set<std::string>& tapKinds() {
  static const std::set<std::string> kinds = [] {
    std::set<std::string> out;
    for (auto& kind : figureKinds())
      if (!kSelfRunningKinds.count(kind)) out.insert(kind);
    return out;
  }();
  return kinds;
}

struct Screen {
  int width, height;
};
// 4:3 (two), 16:10 (two), 16:9 (two), 2:1 and 19.5:9.
const Screen kScreens[] = {{1024, 768}, {2048, 1536}, {1280, 800}, {2560, 1600},
                           {1280, 720}, {1920, 1080}, {2160, 1080}, {2340, 1080}};

// The tablet on which targets are measured: 10.1 inches across, 1280x800.
constexpr Screen kTablet{1280, 800};
constexpr float kTabletPixelsPerMm = 1509.44f / 10.1f / 25.4f;  // hypot(1280, 800) = 1509.44
constexpr float kSmallestTargetMm = 10.0f;
// A child who keeps tapping a busy figure finds another that answers within a hand's width.
constexpr float kNeighbourWithinMm = 40.0f;

using pb::test::slurp;

json sceneFile(const std::string& scene) {
  return json::parse(slurp(fs::path(PB_CONTENT_DIR) / "scenes" / (scene + ".json")));
}

// The levels: the scenes of the manifest that carry the level's back button.
std::vector<std::string> levels() { return pb::test::gameLevels(PB_CONTENT_DIR); }

// Component kinds of an object of a scene file or of a scene dump (which lists kinds only).
std::vector<std::string> kindsOf(const json& object) {
  std::vector<std::string> out;
  for (auto& c : object.value("components", json::array()))
    out.push_back(c.is_string() ? c.get<std::string>() : c["kind"].get<std::string>());
  return out;
}

bool reacts(const std::vector<std::string>& kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [](auto& k) { return tapKinds().count(k) > 0; });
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
  // Runs the level for `frames` frames at `screen`; returns the exit code.
  int run(const Screen& screen, int frames, const std::string& input) {
    std::ofstream(dir / "input.txt") << input;
    const std::string cmd = std::string(PB_PLAYER) + " --headless --trace --promo-endpoint " +
                            pb::test::refusingEndpoint() + " --scene " + GetParam() +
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

  pb::test::TempDir tmp_{"pb-levels-" + GetParam()};
  fs::path dir = tmp_.path();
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
        if (figureKinds().count(kind)) kinds.insert(kind);
    }
    EXPECT_GE(reacting, 12);
    EXPECT_GE(kinds.size(), 5u);
  }
}

// A screen rectangle, pixels, origin top left.
struct Rect {
  glm::vec2 min{1e9f}, max{-1e9f};
  void add(glm::vec2 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  glm::vec2 size() const { return max - min; }
  bool overlaps(const Rect& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
  }
};
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.min.x << "," << r.min.y << ")-(" << r.max.x << "," << r.max.y << ")";
}

// Where a camera shows a box of world space centred on `centre`.
Rect onScreen(const pb::Camera& camera, glm::vec3 centre, glm::vec2 size) {
  Rect r;
  for (float sx : {-0.5f, 0.5f})
    for (float sy : {-0.5f, 0.5f})
      r.add(camera.worldToScreenPoint(centre + glm::vec3(size.x * sx, size.y * sy, 0.0f)));
  return r;
}

Rect colliderOnScreen(const pb::Camera& camera, const pb::BoxCollider& box) {
  const glm::vec3 size = box.shapeSize(box.gameObject().worldScale());
  return onScreen(camera, box.worldCenter(), {size.x, size.y});
}

// The picture and the collider of a figure together.
Rect figureOnScreen(const pb::Camera& camera, pb::GameObject& figure) {
  Rect r;
  if (auto* box = figure.get<pb::BoxCollider>()) {
    const Rect c = colliderOnScreen(camera, *box);
    r.add(c.min);
    r.add(c.max);
  }
  if (auto* sprite = figure.get<pb::SpriteRenderer>()) {
    const glm::vec3 scale = glm::abs(figure.worldScale());
    const float h = sprite->size.y > 0.0f ? sprite->size.y : sprite->size.x;  // emoji are square
    const Rect p = onScreen(camera, figure.position(), {sprite->size.x * scale.x, h * scale.y});
    r.add(p.min);
    r.add(p.max);
  }
  return r;
}

TEST_P(LevelsPlayer, EveryFigureIsWholeOnScreenBigEnoughAndUncoveredOnEveryScreenShape) {
  const std::vector<Figure> figures = figuresOf(sceneFile(GetParam()));
  for (const Screen& screen : kScreens) {
    const std::string shape = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    SCOPED_TRACE(shape);
    pb::test::SceneOptions options;
    options.width = screen.width;
    options.height = screen.height;
    pb::test::TestScene s(options);
    s.load(GetParam());
    s.seconds(1);  // the camera is fitted when the scene starts; start clips have settled
    pb::Camera& camera = s.mainCamera();
    pb::Camera* gui = pb::Camera::withTag(s.engine(), pb::kGuiCameraTag);
    ASSERT_TRUE(gui);
    const Rect home = colliderOnScreen(*gui, s.component<pb::BoxCollider>("GUI Root/Back"));
    const bool tablet = screen.width == kTablet.width && screen.height == kTablet.height;

    for (auto& f : figures) {
      pb::GameObject& figure = s.object(f.path);
      const Rect r = figureOnScreen(camera, figure);
      EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= screen.width &&
                  r.max.y <= screen.height)
          << f.path << " at " << r << " is not wholly on the " << shape << " screen";
      EXPECT_FALSE(r.overlaps(home)) << f.path << " at " << r << " reaches under the home button "
                                     << home;
      // A runner stays as whole at every waypoint of its route.
      if (auto* run = figure.get<pb::StartRun>(); run && run->Route.get()) {
        for (pb::GameObject* waypoint : run->Route.get()->children()) {
          const glm::vec2 by = camera.worldToScreenVector(waypoint->position() - figure.position());
          const Rect w{r.min + by, r.max + by};
          EXPECT_TRUE(w.min.x >= 0 && w.min.y >= 0 && w.max.x <= screen.width &&
                      w.max.y <= screen.height && !w.overlaps(home))
              << f.path << " at " << w << " on its way through " << waypoint->path()
              << " is not wholly on the " << shape << " screen";
        }
      }

      auto* box = figure.get<pb::BoxCollider>();
      ASSERT_TRUE(box) << f.path;
      const Rect target = colliderOnScreen(camera, *box);
      if (tablet) {
        const float shortSide = std::min(target.size().x, target.size().y) / kTabletPixelsPerMm;
        EXPECT_GE(shortSide, kSmallestTargetMm)
            << f.path << " is a target of " << shortSide << " mm on the 10.1-inch tablet";
      }
      if (tablet) {
        float nearest = 1e9f;
        for (auto& other : figures) {
          if (other.path == f.path) continue;
          auto* o = s.object(other.path).get<pb::BoxCollider>();
          if (!o) continue;
          nearest = std::min(nearest, glm::length(camera.worldToScreenPoint(o->worldCenter()) -
                                                  camera.worldToScreenPoint(box->worldCenter())));
        }
        EXPECT_LE(nearest / kTabletPixelsPerMm, kNeighbourWithinMm)
            << f.path << ": the nearest other figure is " << nearest / kTabletPixelsPerMm
            << " mm away on the 10.1-inch tablet";
      }
      // A finger on the figure's centre finds the figure, not a neighbour over it.
      const glm::vec2 centre = camera.worldToScreenPoint(box->worldCenter());
      pb::GameObject* hit = pb::hitTestBody(s.engine(), centre);
      EXPECT_EQ(hit, &box->bodyObject())
          << f.path << ": a tap at its centre finds " << (hit ? hit->path() : "nothing");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelsPlayer, ::testing::ValuesIn(levels()),
                         [](const auto& info) { return info.param; });

// Across the five levels beside the farm every figure of the game, those
// that answer a finger and those that run by themselves, is placed at least
// twice.
TEST(Levels, EveryKindOfFigureIsPlacedTwiceBesideTheFarm) {
  std::map<std::string, int> placed;
  std::function<void(const json&)> count = [&](const json& o) {
    for (auto& k : kindsOf(o)) ++placed[k];
    for (auto& child : o.value("children", json::array())) count(child);
  };
  const std::vector<std::string> all = levels();
  ASSERT_GE(all.size(), 6u);
  for (auto& level : all) {
    if (level == "Farm") continue;
    const json scene = sceneFile(level);
    for (auto& o : scene["objects"]) count(o);
    for (auto& o : scene.value("templates", json::array())) count(o);
  }
  ASSERT_GE(figureKinds().size(), 10u) << "docs/scene_kinds.md is missing or unreadable";
  for (auto& kind : kSelfRunningKinds) EXPECT_TRUE(figureKinds().count(kind)) << kind;
  for (auto& kind : figureKinds()) EXPECT_GE(placed[kind], 2) << kind;
}

}  // namespace
