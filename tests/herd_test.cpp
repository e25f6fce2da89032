// The herd dog: one tap, seven animals answering in a scattered order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/audio/sound_source.h"
#include "scene_fixture.h"
#include "scene_objects/dog_click.h"

namespace pb::test {
namespace {

constexpr double kDt = 0.02;
const char* kHerd[] = {"Cow", "Pig", "Sheep", "Hen", "Duck", "Horse", "Goat"};

struct HerdScene {
  HerdScene() {
    s.loadFixture("herd.json");
    s.frame();
  }
  // One frame, noting the game time of every herd sound that started in it.
  void frame() {
    s.frame();
    for (const char* a : kHerd) {
      const int n = s.traced("sound", std::string(a) + " " + s.component<SoundSource>(a).clip);
      while (int(starts[a].size()) < n) starts[a].push_back(s.engine().clock().time);
    }
  }
  void seconds(double t) {
    for (int i = 0; i < int(t / kDt); ++i) frame();
  }
  // A tap as TestScene::tap makes one; returns the time it was accepted.
  double tap(const char* path) {
    s.down(s.screenPointOf(path));
    frame();
    frame();
    s.up();
    frame();
    return s.engine().clock().time;
  }
  std::map<std::string, std::vector<double>> starts;  // per animal, its sounds' start times
  TestScene s{{.dt = kDt}};
};

TEST(Herd, OneTapOnTheDogMakesEachAnimalAnswerOnceWithinThreeSeconds) {
  HerdScene h;
  const double tapped = h.tap("Dog");
  h.seconds(3.5);
  auto& starts = h.starts;
  std::vector<double> delays;
  for (const char* a : kHerd) {
    ASSERT_EQ(starts[a].size(), 1u) << a;
    const double d = starts[a][0] - tapped;
    EXPECT_GE(d, 0.1 - 1e-9) << a;
    EXPECT_LE(d, 3.0 + kDt) << a;
    EXPECT_EQ(h.s.traced("anim", std::string(a) + " call"), 1) << a;
    delays.push_back(d);
  }
  EXPECT_FALSE(std::is_sorted(delays.begin(), delays.end())) << "not in slot order";
  EXPECT_EQ(h.s.traced("sound", "Dog sounds/dog.ogg"), 0) << "the dog itself stays silent";
  EXPECT_EQ(h.s.traced("anim", "Dog wag"), 0);
}

TEST(Herd, AnAnimalStillSoundingWhenItsCallComesStaysQuiet) {
  HerdScene h;
  auto& dog = h.s.component<DogClick>("Dog");
  auto& cow = h.s.component<SoundSource>("Cow");
  cow.play();
  h.s.clearTrace();
  dog.callOperation("playcow1");
  EXPECT_EQ(h.s.traced("sound") + h.s.traced("anim"), 0) << "neither sound nor animation";
  h.s.seconds(cow.clipLength() + 0.1);
  dog.callOperation("playcow1");
  EXPECT_EQ(h.s.traced("sound", "Cow sounds/cow.ogg"), 1);
  EXPECT_EQ(h.s.traced("anim", "Cow call"), 1);

  // Two taps a second apart: an animal answers the second call only when its
  // first answer has ended, so no sound ever starts over itself.
  HerdScene t;
  t.tap("Dog");
  t.seconds(1.0);
  t.tap("Dog");
  t.seconds(3.5);
  auto& starts = t.starts;
  int answers = 0;
  for (const char* a : kHerd) {
    answers += int(starts[a].size());
    const double length = t.s.component<SoundSource>(a).clipLength();
    for (size_t i = 1; i < starts[a].size(); ++i)
      EXPECT_GE(starts[a][i] - starts[a][i - 1], length - 1e-6) << a;
  }
  EXPECT_GE(answers, 7);
  EXPECT_LE(answers, 14);
}

TEST(Herd, EmptySlotsAreSkipped) {
  HerdScene h;
  h.tap("Pup");  // only slots 1 and 3 hold an animal
  auto& pup = h.s.component<DogClick>("Pup");
  EXPECT_TRUE(pup.isScheduled("playcow1"));
  EXPECT_FALSE(pup.isScheduled("playcow2"));
  h.seconds(3.5);
  auto& starts = h.starts;
  EXPECT_EQ(starts["Cow"].size(), 1u);
  EXPECT_EQ(starts["Sheep"].size(), 1u);
  EXPECT_EQ(h.s.traced("sound"), 2);
}

}  // namespace
}  // namespace pb::test
