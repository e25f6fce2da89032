// Scripted input read from text: every line that cannot be played is refused
// with its line number, and events reach the touches in their frames.
#include "app/scripted_input.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/input_state.h"
#include "platform/input/touch_tracker.h"

namespace pb {
namespace {

TEST(ScriptedInputTest, NumbersAScriptCannotPlayAreRefusedWithTheLine) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"1 down 99999999999 10 10", "the finger must be a whole number from 0 to 2147483647"},
      {"4294967296 back", "the frame must be a whole number from 0 to 2147483647"},
      {"-1 back", "the frame must be a whole number"},
      {"1 up 2.5", "the finger must be a whole number"},
      {"1 tap nan 5", "'nan' is not a finite number"},
      {"1 move 0 inf 3", "'inf' is not a finite number"},
      {"1 down 0 1e39 3", "'1e39' is beyond the range of a coordinate"},
      {"1 tap 5 1e400", "'1e400' is not a finite number"},
  };
  for (auto& c : cases) {
    try {
      ScriptedInput::fromText(std::string("# first line\n") + c.line + "\n", "taps.txt");
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const InputError& e) {
      std::string what = e.what();
      EXPECT_EQ(what.rfind("taps.txt:2: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

TEST(ScriptedInputTest, EventsReachTheirFramesAndTapsLiftTwoFramesLater) {
  Engine engine(EngineConfig::quiet());
  auto script = ScriptedInput::fromText("3 back\n1 tap 10 20\n1 down 0 5 5\n2 up 0\n", "t");
  TouchTracker touches;
  std::vector<std::string> seen;
  for (long frame = 0; frame <= script.lastFrame(); ++frame) {
    bool back = script.apply(frame, touches, engine);
    for (auto& t : touches.frame())
      if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Ended)
        seen.push_back(std::to_string(frame) + (t.phase == TouchPhase::Began ? " down " : " up ") +
                       std::to_string(t.fingerId));
    if (back) seen.push_back(std::to_string(frame) + " back");
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"1 down 100", "1 down 0", "2 up 0", "3 up 100", "3 back"}));
}

}  // namespace
}  // namespace pb
