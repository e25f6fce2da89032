// Scheduled calls and resumable routines on the game clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/anim/particle_effect.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"

namespace pb {

class Timed : public Component {
 public:
  std::vector<double> rings;  // game clock at each Ring
  std::vector<long> resumed;  // frames in which the routine went on
  void Ring() { rings.push_back(engine().clock().time); }
  void Stop() { cancelScheduled("Ring"); }
  // Notes the frame at its start and after each of three waits. The last one reads rings, so the
  // routine ends only once Ring has been called twice.
  Routine waitHalfSecond() {
    resumed.push_back(long(engine().clock().frame));
    co_await seconds(0.5);
    resumed.push_back(long(engine().clock().frame));
    co_await nextFrame();
    resumed.push_back(long(engine().clock().frame));
    co_await until([this] { return rings.size() >= 2; });
    resumed.push_back(long(engine().clock().frame));
  }
  bool answered = false;  // set from outside, as a system's poll would
  Routine waitForAnswer() {
    co_await untilPolled([this] { return answered; });
    resumed.push_back(long(engine().clock().frame));
  }
};

// schedule and cancelScheduled take these string names; one that is not listed here throws.
PB_COMPONENT(Timed) {
  c.op("Ring", &Timed::Ring);
  c.op("Stop", &Timed::Stop);
}

namespace {

struct Fixture : ::testing::Test {
  Fixture() {
    engine = std::make_unique<Engine>(EngineConfig::quiet());
    timed = &engine->createObject("clock").add<Timed>();
    // Spends the step that leaves the clock at 0, so that after frames(n) the frame number is n
    // and the clock n * 0.1.
    engine->step(0.1);  // frame 0, clock 0
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->step(0.1);
  }
  std::unique_ptr<Engine> engine;
  Timed* timed;
};

// From clock 0 a delay of 0.25 falls between frames 2 and 3, so the call runs at 0.3. The
// repeating one counts from there: 0.3 + 0.2 is 0.5, then every 0.3, and the eighth frame just
// reaches 1.1.
TEST_F(Fixture, OnceAfterADelayAndRepeatingAtItsInterval) {
  timed->schedule("Ring", 0.25);
  frames(2);
  EXPECT_TRUE(timed->rings.empty());
  frames(1);
  ASSERT_EQ(timed->rings.size(), 1u);
  EXPECT_NEAR(timed->rings[0], 0.3, 1e-9);
  timed->rings.clear();
  timed->scheduleRepeating("Ring", 0.2, 0.3);  // at 0.5, 0.8, 1.1
  frames(8);
  ASSERT_EQ(timed->rings.size(), 3u);
  EXPECT_NEAR(timed->rings[0], 0.5, 1e-9);
  EXPECT_NEAR(timed->rings[1], 0.8, 1e-9);
  EXPECT_NEAR(timed->rings[2], 1.1, 1e-9);
}

TEST_F(Fixture, CancellingANameCancelsEveryCallOfIt) {
  timed->schedule("Ring", 0.1);
  timed->schedule("Ring", 0.5);
  timed->scheduleRepeating("Ring", 0.2, 0.1);
  // Due at 5.0, beyond the ten frames run here, so the empty rings come from the direct cancel
  // alone.
  timed->schedule("Stop", 5.0);
  EXPECT_TRUE(timed->isScheduled("Ring"));
  timed->cancelScheduled("Ring");
  EXPECT_FALSE(timed->isScheduled("Ring"));
  EXPECT_TRUE(timed->isScheduled("Stop"));
  frames(10);
  EXPECT_TRUE(timed->rings.empty());
}

TEST_F(Fixture, UnknownOperationIsAnErrorAtTheCall) {
  EXPECT_THROW(timed->schedule("Rign", 1.0), std::invalid_argument);
  EXPECT_THROW(timed->callOperation("nothing"), std::invalid_argument);
}

TEST_F(Fixture, RoutineResumesInTheFirstFrameAfterItsWait) {
  timed->startRoutine(timed->waitHalfSecond());
  EXPECT_EQ(timed->resumed, (std::vector<long>{0})) << "runs at once up to its first wait";
  frames(4);  // clock 0.4
  EXPECT_EQ(timed->resumed.size(), 1u);
  frames(1);  // clock 0.5
  EXPECT_EQ(timed->resumed, (std::vector<long>{0, 5}));
  frames(1);
  EXPECT_EQ(timed->resumed, (std::vector<long>{0, 5, 6}));
  // Ringing starts after frame 6. The routine needs two rings and goes on in frame 8, within the
  // three frames run, then ends and leaves the engine no routine.
  timed->scheduleRepeating("Ring", 0.0, 0.1);
  frames(3);
  EXPECT_EQ(timed->resumed.back(), 8) << "waits until its condition holds";
  EXPECT_EQ(engine->routines().size(), 0u);
}

TEST_F(Fixture, AWaitOnASystemsPollAsksForAFrameOnlyOnceItHolds) {
  timed->startRoutine(timed->waitForAnswer());
  frames(1);
  // A polled condition that is still false sets no time for the next change, hence the huge
  // number; the timed wait added below brings it down to 0.5 s.
  EXPECT_GT(engine->nextChangeIn(), 1e6) << "the system asks for its own frames";
  timed->startRoutine(timed->waitHalfSecond());
  EXPECT_NEAR(engine->nextChangeIn(), 0.5, 1e-3) << "beside a timed wait";
  timed->answered = true;
  // No frame has run since the flag was set, so the condition is tested when nextChangeIn is
  // asked.
  EXPECT_EQ(engine->nextChangeIn(), 0.0);
  frames(1);
  // The 1 is waitHalfSecond starting in frame 1, the 2 is waitForAnswer going on.
  EXPECT_EQ(timed->resumed, (std::vector<long>{1, 2})) << "resumed in the next frame";
}

TEST_F(Fixture, RoutinesAndCallsEndWithTheirComponent) {
  timed->startRoutine(timed->waitHalfSecond());
  timed->schedule("Ring", 0.2);
  engine->destroy(timed->gameObject());
  // Carries the clock to 1.0, past both the call at 0.2 and the wait of 0.5, so either would have
  // shown itself by now.
  frames(10);
  EXPECT_EQ(engine->routines().size(), 0u);
  EXPECT_EQ(engine->scheduler().size(), 0u);
}

TEST(OneTimeTolerance, ACallDueAsAPuffEndsRunsInTheFrameThePuffEnds) {
  // Frame times a hair short of a tenth: after ten frames the clock stands
  // 5e-7 s short of 1 s, which "is it due" and "is it still playing" must
  // both read as 1 s.
  Engine engine(EngineConfig::quiet());
  GameObject& o = engine.createObject("hen");
  auto& timed = o.add<Timed>();
  auto& puff = o.add<ParticleEffect>();
  puff.playOnStart = true;
  puff.duration = 1.0f;
  timed.schedule("Ring", 1.0);
  for (int i = 0; i <= 12; ++i) {
    engine.step(0.1 - 5e-8);
    // Both sides are true before the end and false after it, so a frame in which only one has
    // changed fails.
    EXPECT_EQ(puff.isPlaying(), timed.rings.empty()) << "frame " << i;
  }
  EXPECT_EQ(timed.rings.size(), 1u);
}

}  // namespace
}  // namespace pb
