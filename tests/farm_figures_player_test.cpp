// The farm's self-running figures played end to end by the player binary,
// headless: scripted taps on the barn doors, the weather vane, the herd dog
// and the apple tree, checked through the trace and the scene dump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "temp_dir.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

using pb::test::slurp;

const nlohmann::json* dumped(const nlohmann::json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

TEST(FarmFiguresPlayer, DoorsVaneHerdAndFallingApplesOnTheFarm) {
  const pb::test::TempDir dir("pb-farm-figures");
  std::ofstream(dir / "input.txt") << "10 tap Barn/LeftDoor\n"
                                      "14 tap Barn/RightDoor\n"
                                      "20 tap Barn/Vane\n"
                                      "30 tap Dog\n"
                                      "40 tap AppleTree\n"
                                      "700 tap Barn/RightDoor\n";  // and shut again
  const std::string cmd = std::string(PB_PLAYER) + " --headless --scene Farm --frames 900 --trace" +
                          " --prefs " + (dir / "prefs").string() + " --input " +
                          (dir / "input.txt").string() + " --dump-scene " +
                          (dir / "dump.json").string() + " 2>" + (dir / "err").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(dir / "err");
  const std::string trace = slurp(dir / "err");
  auto has = [&](const std::string& line) { return trace.find(line + "\n") != std::string::npos; };
  auto count = [&](const std::string& part) {
    int n = 0;
    for (size_t at = trace.find(part); at != std::string::npos; at = trace.find(part, at + 1)) ++n;
    return n;
  };

  EXPECT_TRUE(has("trace 12 sound Barn/LeftDoor sounds/creak.ogg")) << trace;
  EXPECT_TRUE(has("trace 16 sound Barn/RightDoor sounds/rattle.ogg"));
  EXPECT_TRUE(has("trace 22 sound Barn/Vane sounds/squeal.ogg"));
  EXPECT_TRUE(has("trace 702 sound Barn/RightDoor sounds/rattle.ogg"));
  // The dog's own bark, then seven herd animals, each once, within three seconds.
  EXPECT_TRUE(has("trace 30 sound Dog sounds/dog.ogg"));
  for (const char* animal : {"Cow", "Horse", "Pig", "Sheep", "Hen", "Cat", "Duck"})
    EXPECT_EQ(count(" sound " + std::string(animal) + " sounds/"), 1) << animal;
  // The apple falls, bounces, rolls down the meadow and off the screen.
  EXPECT_TRUE(has("trace 42 copy templates/Apple Apple"));
  EXPECT_GE(count(" sound Apple sounds/thump.ogg"), 1);
  EXPECT_EQ(count(" destroy Apple\n"), 1);

  auto dump = nlohmann::json::parse(slurp(dir / "dump.json"));
  const auto* left = dumped(dump, "Barn/LeftDoor");
  const auto* right = dumped(dump, "Barn/RightDoor");
  const auto* vane = dumped(dump, "Barn/Vane");
  ASSERT_TRUE(left && right && vane);
  EXPECT_NEAR((*left)["position"][0].get<float>(), 235 - 52, 1e-3) << "open, on its marker";
  EXPECT_NEAR((*right)["position"][0].get<float>(), 235 + 17.5, 1e-3) << "shut again";
  EXPECT_EQ(dumped(dump, "Apple"), nullptr);
  fs::remove_all(dir);
}

}  // namespace
