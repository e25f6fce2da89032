// The parental gate: digits, words, colours, wrong and right answers, and
// what it tells the dialog manager and other listeners.
#include "parent_area/parent_check.h"

#include <gtest/gtest.h>

#include <set>

#include "parent_area/gui_buttons.h"
#include "parent_area_fixture.h"
#include "platform/ui/ui_label.h"

namespace pb::test {
namespace {

// Distinctness is checked pairwise for each seed. The set gathers digits over all 2000 seeds, so
// its final size of 9 shows that no digit from 1 to 9 is left out of the draws.
TEST(ParentCheckDigits, EveryDrawHoldsThreeDifferentDigitsFromOneToNine) {
  std::set<int> seen;
  for (std::uint32_t seed = 0; seed < 2000; ++seed) {
    auto d = ParentCheck::drawDigits(seed);
    EXPECT_TRUE(d[0] != d[1] && d[1] != d[2] && d[0] != d[2]) << seed;
    for (int v : d) {
      EXPECT_GE(v, 1);
      EXPECT_LE(v, 9);
      seen.insert(v);
    }
  }
  EXPECT_EQ(seen.size(), 9u);
}

TEST(ParentCheckDigits, TheLabelMarksTheEnteredWordsGreen) {
  std::array<std::string, 3> w{"SIX", "TWO", "NINE"};
  const char* expected[] = {
      "[c][ffffff]SIX[-][/c], [c][ffffff]TWO[-][/c], [c][ffffff]NINE[-][/c]",
      "[c][00FF12]SIX[-][/c], [c][ffffff]TWO[-][/c], [c][ffffff]NINE[-][/c]",
      "[c][00FF12]SIX[-][/c], [c][00FF12]TWO[-][/c], [c][ffffff]NINE[-][/c]",
      "[c][00FF12]SIX[-][/c], [c][00FF12]TWO[-][/c], [c][00FF12]NINE[-][/c]",
  };
  // The index into the table is the number of words entered, so 0 and 3 are both valid: with n = 1
  // only SIX carries 00FF12, with n = 3 no word is white.
  for (int n = 0; n <= 3; ++n) EXPECT_EQ(ParentCheck::labelText(w, n), expected[n]) << n;
}

// Opens the gate the way the settings button's dialog does and leaves it waiting for its first
// digit. The tests read the outcome from ParentCheckStatus: 0 while undecided, 1 after a cancel, 2
// after a pass.
class Gate : public ::testing::Test {
 protected:
  // The size must stay 1024x768, because uiPixel and keyPixel compute their pixels for that
  // screen.
  explicit Gate(SceneOptions o = {.width = 1024, .height = 768}) : s(o) {}
  void SetUp() override {
    s.loadJson(parentAreaScene());
    s.frame();
    gui = &s.component<GuiButtons>("GUI");
    gui->OpenSettingAppsDialog();
    s.frame();
    gate = &s.component<ParentCheck>("GUI/Gate");
  }
  // Calls the operation a keypad button would call, without any touch input or frame, so several
  // digits can be entered before the dialogs react.
  void press(int digit) { s.object("GUI/Gate").get<ParentCheck>()->callOperation(op(digit)); }
  static std::string op(int digit) { return "ParentEnterNummer" + std::to_string(digit); }
  // Gives the lowest digit that is not the one awaited now: for digits 1, 5, 9 it is 2 before any
  // entry and 1 after the first. It reads the gate's current state, so call it anew for each
  // press.
  int wrongDigit() const {
    for (int d = 1; d <= 9; ++d)
      if (d != gate->digits()[size_t(gate->enteredCount())]) return d;
    return 0;
  }
  std::string label() { return s.component<UILabel>("GUI/Gate/Words").text; }
  // The list starts with ZERO, so a digit is its own index. It must match EnglischNumbers in the
  // fixture scene.
  std::string words(const std::array<int, 3>& d, int entered) {
    static const char* en[] = {"ZERO", "ONE", "TWO",   "THREE", "FOUR",
                               "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
    return ParentCheck::labelText({en[d[0]], en[d[1]], en[d[2]]}, entered);
  }

  TestScene s;
  GuiButtons* gui = nullptr;
  ParentCheck* gate = nullptr;
};

TEST_F(Gate, AWrongDigitThenTheRightOneMovesOn) {
  auto d = gate->digits();
  EXPECT_EQ(label(), words(d, 0));
  press(wrongDigit());
  EXPECT_EQ(label(), words(d, 0)) << "the first wrong digit shows nothing";
  EXPECT_EQ(gate->wrongCount(), 1);
  press(d[0]);
  EXPECT_EQ(label(), words(d, 1));
  EXPECT_EQ(gui->ParentCheckStatus, 0);
}

// A correct digit does not protect the attempt: the second wrong one cancels it and resets both
// counts at once, while the dialogs are checked only after 0.1 s.
TEST_F(Gate, RightWrongWrongCancelsAndDrawsNewDigits) {
  auto d = gate->digits();
  press(d[0]);
  press(wrongDigit());
  press(wrongDigit());
  EXPECT_EQ(gui->ParentCheckStatus, 1);
  EXPECT_EQ(gate->enteredCount(), 0);
  EXPECT_EQ(gate->wrongCount(), 0);
  // The digits are read again here, since d still holds the cancelled attempt.
  EXPECT_EQ(label(), words(gate->digits(), 0));
  s.seconds(0.1);
  EXPECT_FALSE(s.object("GUI/Gate").activeOwn());
  EXPECT_FALSE(s.object("GUI/Settings").activeOwn());
}

TEST_F(Gate, ThreeRightDigitsPassAndAFourthTapCountsForTheNextAttempt) {
  auto d = gate->digits();
  for (int v : d) press(v);
  EXPECT_EQ(gui->ParentCheckStatus, 2);
  EXPECT_EQ(label(), words(d, 3)) << "the solved words stay green";
  // After a pass the gate already holds the next attempt's digits while the label still shows the
  // solved ones, hence the separate copy.
  auto next = gate->digits();
  EXPECT_EQ(gate->enteredCount(), 0);
  press(next[0]);
  EXPECT_EQ(gate->enteredCount(), 1);
  EXPECT_EQ(label(), words(next, 1));
  s.seconds(0.1);
  EXPECT_FALSE(s.object("GUI/Gate").activeOwn());
  EXPECT_TRUE(s.object("GUI/Settings").activeOwn());
}

TEST_F(Gate, ShowingTheGateAgainStartsAFreshAttempt) {
  press(wrongDigit());
  gui->CloseParentCheck();
  s.seconds(0.1);
  gui->OpenSettingAppsDialog();
  s.frame();
  EXPECT_EQ(gate->wrongCount(), 0);
  press(wrongDigit());
  EXPECT_EQ(gui->ParentCheckStatus, 0) << "one wrong digit is tolerated again";
}

TEST_F(Gate, KeypadButtonsEnterDigitsButAPalmEntersNone) {
  auto d = gate->digits();
  s.tap(keyPixel(d[0]));
  EXPECT_EQ(gate->enteredCount(), 1);
  // A palm: three fingers land on the keypad and lift together.
  s.down(keyPixel(d[1]), 0);
  s.down(keyPixel(5), 1);
  // Pixel (662, 584) lies inside the 400x500 panel but outside key 9, which spans 60 to 140 across
  // and -140 to -60 up.
  s.down(uiPixel(150, -200), 2);  // on the panel beside the keys
  s.frames(2);
  s.up(0);
  s.up(1);
  s.up(2);
  s.frame();
  EXPECT_EQ(gate->enteredCount(), 1);
  EXPECT_EQ(gate->wrongCount(), 0);
  // The same key works right after the palm has lifted, so the ignored touches leave nothing
  // blocked.
  s.tap(keyPixel(d[1]));
  EXPECT_EQ(gate->enteredCount(), 2);
}

// Another dialog behind the same gate.
class GateWatcher : public Component {};
PB_COMPONENT(GateWatcher) {}

TEST_F(Gate, OtherListenersHearEveryResult) {
  std::vector<int> heard;
  auto& owner = s.object("GUI/NewGame").add<GateWatcher>();
  gate->addListener(owner, [&](int status) { heard.push_back(status); });
  for (int v : gate->digits()) press(v);
  // The pass has started a new attempt, so these two wrong digits cancel that one. The first is
  // tolerated silently, which is why only a single 1 follows the 2.
  press(wrongDigit());
  press(wrongDigit());
  EXPECT_EQ(heard, (std::vector<int>{2, 1}));
  EXPECT_EQ(gui->ParentCheckStatus, 1) << "the dialog manager sees what it always saw";
  gate->removeListener(owner);
  for (int v : gate->digits()) press(v);
  EXPECT_EQ(heard.size(), 2u);
  // A listener whose object is gone is dropped, never called.
  gate->addListener(owner, [&](int status) { heard.push_back(status); });
  s.engine().destroy(s.object("GUI/NewGame"));
  // The frame lets the destruction take effect before the next result is sent; owner must not be
  // used from here on.
  s.frame();
  for (int v : gate->digits()) press(v);
  EXPECT_EQ(heard.size(), 2u);
}

// The gate's close control calls the dialog manager's cancel: whoever else
// waits on the gate hears it too, once.
TEST_F(Gate, TheCloseControlsCancelReachesTheOtherListeners) {
  std::vector<int> heard;
  auto& owner = s.object("GUI/NewGame").add<GateWatcher>();
  gate->addListener(owner, [&](int status) { heard.push_back(status); });
  gui->CloseParentCheck();
  // No frame runs in between, so the listener has to be told within the call itself.
  EXPECT_EQ(heard, (std::vector<int>{1}));
  EXPECT_EQ(gui->ParentCheckStatus, 1);
}

TEST(GateLanguage, GermanWordsForGermanAndEnglishForEveryOtherLanguage) {
  for (const char* language : {"German", "English", "French", "Japanese", "Unknown"}) {
    SCOPED_TRACE(language);
    TestScene s({.width = 1024, .height = 768});
    // The language is set before the scene loads, so the gate sees it from its first activation.
    s.engine().app().systemLanguage = language;
    s.loadJson(parentAreaScene());
    s.frame();
    s.component<GuiButtons>("GUI").OpenSettingAppsDialog();
    s.frame();
    auto d = s.component<ParentCheck>("GUI/Gate").digits();
    const auto& list = std::string(language) == "German"
                           ? s.component<ParentCheck>("GUI/Gate").GermanNumbers
                           : s.component<ParentCheck>("GUI/Gate").EnglischNumbers;
    // The expected words come from the component's own lists, so this checks which list is chosen,
    // not its spelling.
    EXPECT_EQ(s.component<UILabel>("GUI/Gate/Words").text,
              ParentCheck::labelText({list[d[0]], list[d[1]], list[d[2]]}, 0));
  }
}

TEST(GateSeeds, TwoLaunchesDrawDifferentDigitsAndAGivenSeedRepeats) {
  // Each call builds its own scene, standing for one launch, and records six attempts. A single
  // draw has only 9 * 8 * 7 = 504 ordered outcomes and could match by chance; six in a row hardly
  // can.
  auto attempts = [](SceneOptions o) {
    TestScene s(o);
    s.loadJson(parentAreaScene());
    s.frame();
    auto& gate = s.object("GUI/Gate");
    std::vector<std::array<int, 3>> out;
    for (int i = 0; i < 6; ++i) {
      // Activating the object directly starts an attempt without going through the dialog manager.
      gate.setActive(true);
      s.frame();
      out.push_back(gate.get<ParentCheck>()->digits());
      gate.setActive(false);
    }
    return out;
  };
  EXPECT_NE(attempts({.systemSeeds = true}), attempts({.systemSeeds = true}));
  EXPECT_EQ(attempts({.seed = 7}), attempts({.seed = 7}));
}

}  // namespace
}  // namespace pb::test
