// Settings written back: every setting of every scene of the game, written
// out by its field's writer, reads back into a fresh component as the same
// value.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/scene_value_json.h"
#include "scene_fixture.h"

namespace pb {
namespace {

// Object paths of the loaded scene.
class ScenePaths : public RefResolver {
 public:
  explicit ScenePaths(Engine& engine) : engine_(engine) {}
  GameObject* resolve(const std::string& path) override {
    GameObject* o = engine_.findPath(path);
    if (!o) throw FieldError("no object at '" + path + "'");
    return o;
  }

 private:
  Engine& engine_;
};

void expectReadBack(const GameObject& o, ScenePaths& paths, int& settings) {
  for (auto& c : o.components()) {
    const ClassInfo& info = c->classInfo();
    auto fresh = info.create();
    for (auto& f : info.fields) {
      nlohmann::json written;
      f.save(*c, sceneWriterOf(written));
      nlohmann::json again;
      try {
        f.load(*fresh, sceneValueOf(written), paths);
        f.save(*fresh, sceneWriterOf(again));
      } catch (const FieldError& e) {
        ADD_FAILURE() << o.path() << ": " << info.kind << "." << f.name << ": " << written.dump()
                      << ": " << e.what();
        continue;
      }
      EXPECT_EQ(written, again) << o.path() << ": " << info.kind << "." << f.name;
      ++settings;
    }
  }
}

TEST(SceneValueTest, EverySettingOfTheGameReadsBackAsWritten) {
  test::TestScene s;
  const auto scenes = s.engine().scenes().names();
  ASSERT_FALSE(scenes.empty());
  for (auto& scene : scenes) {
    SCOPED_TRACE(scene);
    s.load(scene);
    ScenePaths paths(s.engine());
    int settings = 0;
    for (auto& o : s.engine().objects()) expectReadBack(*o, paths, settings);
    for (auto& o : s.engine().templates()) expectReadBack(*o, paths, settings);
    EXPECT_GT(settings, 0);
  }
}

}  // namespace
}  // namespace pb
