#include "parent_area/parent_check.h"

#include <algorithm>
#include <random>

#include "parent_area/fingers_on.h"
#include "parent_area/gui_buttons.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/services/random.h"
#include "platform/ui/ui_label.h"

namespace pb {

PB_COMPONENT(ParentCheck) {
  c.field("GuiButtons", &ParentCheck::guiButtons)
      .field("ParentCheckNumberLabel", &ParentCheck::ParentCheckNumberLabel)
      .field("EnglischNumbers", &ParentCheck::EnglischNumbers)
      .field("GermanNumbers", &ParentCheck::GermanNumbers)
      .op("ParentEnterNummer1", &ParentCheck::ParentEnterNummer1)
      .op("ParentEnterNummer2", &ParentCheck::ParentEnterNummer2)
      .op("ParentEnterNummer3", &ParentCheck::ParentEnterNummer3)
      .op("ParentEnterNummer4", &ParentCheck::ParentEnterNummer4)
      .op("ParentEnterNummer5", &ParentCheck::ParentEnterNummer5)
      .op("ParentEnterNummer6", &ParentCheck::ParentEnterNummer6)
      .op("ParentEnterNummer7", &ParentCheck::ParentEnterNummer7)
      .op("ParentEnterNummer8", &ParentCheck::ParentEnterNummer8)
      .op("ParentEnterNummer9", &ParentCheck::ParentEnterNummer9)
      .op("resetPanel", &ParentCheck::resetPanel);
}

namespace {
constexpr const char* kEntered = "00FF12";
constexpr const char* kToEnter = "ffffff";
}  // namespace

std::array<int, 3> ParentCheck::drawDigits(std::uint32_t seed) {
  // Each digit gets a random key; the three with the smallest keys win, so
  // they are always different. Equal keys keep the digits' order.
  std::mt19937 gen(seed);
  std::array<std::pair<std::uint32_t, int>, 9> keyed;
  for (int d = 1; d <= 9; ++d) keyed[d - 1] = {std::uint32_t(gen()) >> 1, d};
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return {keyed[0].second, keyed[1].second, keyed[2].second};
}

std::string ParentCheck::labelText(const std::array<std::string, 3>& words, int entered) {
  std::string text;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) text += ", ";
    text += std::string("[c][") + (i < entered ? kEntered : kToEnter) + "]" + words[i] + "[-][/c]";
  }
  return text;
}

void ParentCheck::onEnable() {
  resetPanel();
  LabelUpdate();
}

void ParentCheck::resetPanel() {
  _numbercheck = drawDigits(engine().seeds().next());
  wrongnumbercount = 0;
  _numberUserEnter = {false, false, false};
  LabelUpdate();
}

int ParentCheck::CheckPosition() const {
  if (_numberUserEnter[2]) return 3;
  if (_numberUserEnter[1]) return 2;
  if (_numberUserEnter[0]) return 1;
  return 0;
}

void ParentCheck::NumberCheck(int nrTap) {
  // A palm on the keypad presses several keys at once: that is no answer.
  if (fingersOn(engine(), gameObject()) > 1) return;
  int p = CheckPosition();
  if (p > 2) return;
  if (nrTap == _numbercheck[p])
    _numberUserEnter[p] = true;
  else
    ++wrongnumbercount;
  if (wrongnumbercount >= 2) {
    resetPanel();
    // The dialog manager's cancel tells this gate's listeners; without one, tell them here.
    auto* gb = guiButtons ? guiButtons->get<GuiButtons>() : nullptr;
    if (gb) gb->CloseParentCheck();
    if (!gb || !(gb->parentCheck == &gameObject())) report(1);
  }
  LabelUpdate();
}

std::array<std::string, 3> ParentCheck::words() const {
  const auto& list =
      engine().app().language() == SystemLanguage::German ? GermanNumbers : EnglischNumbers;
  std::array<std::string, 3> out;
  for (int i = 0; i < 3; ++i)
    if (size_t(_numbercheck[i]) < list.size()) out[i] = list[size_t(_numbercheck[i])];
  return out;
}

void ParentCheck::writeLabel(const std::string& text) {
  if (!ParentCheckNumberLabel) return;
  if (auto* label = ParentCheckNumberLabel->get<UILabel>()) label->text = text;
}

void ParentCheck::LabelUpdate() {
  int n = CheckPosition();
  std::string text = labelText(words(), n);
  if (n < 3) {
    writeLabel(text);
    return;
  }
  // Solved: the next attempt is armed at once, and the label keeps showing
  // the solved words in green until the dialog manager hides the gate.
  resetPanel();
  if (auto* gb = guiButtons ? guiButtons->get<GuiButtons>() : nullptr) gb->ParentCheckStatus = 2;
  writeLabel(text);
  report(2);
}

void ParentCheck::addListener(Component& owner, std::function<void(int)> report) {
  removeListener(owner);
  listeners_.push_back({&owner, owner.gameObject().ref(), std::move(report)});
}

void ParentCheck::removeListener(const Component& owner) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.owner == &owner; });
}

void ParentCheck::report(int status) {
  std::erase_if(listeners_, [](const Listener& l) { return !l.ownerObject; });
  // A listener may add or remove listeners; tell the ones there were.
  auto told = listeners_;
  for (auto& l : told)
    if (l.ownerObject && l.report) l.report(status);
}

}  // namespace pb
