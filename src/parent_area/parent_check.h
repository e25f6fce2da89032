#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace pb {

// The parental gate on the object the dialog manager shows and hides: a line
// of three number words and a keypad of nine digits. The digits must be
// tapped in the order the words name them. The third right digit passes the
// gate (the dialog manager's status 2), the second wrong digit of an attempt
// cancels it (GuiButtons::CloseParentCheck, status 1). Every showing, every
// pass and every cancel draws three new digits, so nothing stored is
// compared. While more than one finger is on the gate (a palm on the
// keypad), no digit is taken.
class ParentCheck : public Component {
 public:
  ObjectRef guiButtons;                      // "GuiButtons": the object with the dialog manager
  ObjectRef ParentCheckNumberLabel;          // the object with the UILabel showing the words
  std::vector<std::string> EnglischNumbers;  // entry d: the word for digit d (1..9 shown)
  std::vector<std::string> GermanNumbers;    // the same, for the system language German

  // The keypad's buttons.
  void ParentEnterNummer1() { NumberCheck(1); }
  void ParentEnterNummer2() { NumberCheck(2); }
  void ParentEnterNummer3() { NumberCheck(3); }
  void ParentEnterNummer4() { NumberCheck(4); }
  void ParentEnterNummer5() { NumberCheck(5); }
  void ParentEnterNummer6() { NumberCheck(6); }
  void ParentEnterNummer7() { NumberCheck(7); }
  void ParentEnterNummer8() { NumberCheck(8); }
  void ParentEnterNummer9() { NumberCheck(9); }
  // A new attempt: three new digits, nothing entered, no wrong digit.
  void resetPanel();

  // Something besides the dialog manager that opens behind this gate (a
  // store link) hears each result: `report` gets 2 when the gate is passed
  // and 1 when it is cancelled, just after the dialog manager's status is
  // written. The listener is dropped with
  // `owner`'s object; adding one for the same owner again replaces it.
  void addListener(Component& owner, std::function<void(int status)> report);
  void removeListener(const Component& owner);
  // The gate's close control was used (the dialog manager's CloseParentCheck):
  // the listeners hear a cancel.
  void tellCancelled() { report(1); }

  // The attempt, for tests and tools.
  const std::array<int, 3>& digits() const { return _numbercheck; }
  int enteredCount() const { return CheckPosition(); }
  int wrongCount() const { return wrongnumbercount; }

  // The three digits a new generator with this seed draws.
  static std::array<int, 3> drawDigits(std::uint32_t seed);
  // The label text for three words of which the first `entered` are done:
  // "[c][00FF12]ONE[-][/c], [c][ffffff]TWO[-][/c], ...".
  static std::string labelText(const std::array<std::string, 3>& words, int entered);

  void onEnable() override;

 private:
  struct Listener {
    const Component* owner;
    ObjectRef ownerObject;
    std::function<void(int)> report;
  };

  void NumberCheck(int nrTap);
  int CheckPosition() const;
  void LabelUpdate();
  std::array<std::string, 3> words() const;
  void writeLabel(const std::string& text);
  void report(int status);

  std::array<int, 3> _numbercheck{1, 2, 3};
  std::array<bool, 3> _numberUserEnter{false, false, false};
  int wrongnumbercount = 0;
  std::vector<Listener> listeners_;
};

}  // namespace pb
