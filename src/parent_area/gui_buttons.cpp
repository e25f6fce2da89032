/*
 * Runs the menu's dialogs by switching their objects on and off, with the menu behind them
 * disabled on opening and enabled on closing. A gated action clears ParentCheckStatus, shows the
 * gate and starts a repeating check, which acts once the status is 1 or 2 and then cancels itself.
 * Enabling the menu also clears gatePassed_, so a step from one dialog to another that should keep
 * the pass must not go through it. update() adds the back key, which uses the same close methods
 * for most dialogs.
 */
#include "parent_area/gui_buttons.h"

#include "parent_area/parent_check.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"

namespace pb {

// The names given to schedule() and cancelScheduled() below match op names here, so rename both
// together. Both settings close names lead to the Plain form, which passes true and so brings the
// menu back.
PB_COMPONENT(GuiButtons) {
  c.field("SettingAppDialog", &GuiButtons::SettingAppDialog)
      .field("DownloadAppDialog", &GuiButtons::DownloadAppDialog)
      .field("RateAppDialog", &GuiButtons::RateAppDialog)
      .field("NewGameDownloadDialog", &GuiButtons::NewGameDownloadDialog)
      .field("SettingButton", &GuiButtons::SettingButton)
      .field("DownloadAppsButton", &GuiButtons::DownloadAppsButton)
      .field("ParentCheck", &GuiButtons::parentCheck)
      .field("LevelHolder", &GuiButtons::LevelHolder)
      .field("AndroidRateApp", &GuiButtons::AndroidRateApp)
      .field("IphoneRateApp", &GuiButtons::IphoneRateApp)
      .field("ParentCheckStatus", &GuiButtons::ParentCheckStatus)
      .op("OpenSettingAppsDialog", &GuiButtons::OpenSettingAppsDialog)
      .op("CheckParentOpenSettingAppsDialog", &GuiButtons::CheckParentOpenSettingAppsDialog)
      .op("CloseSettingAppDialog", &GuiButtons::CloseSettingAppDialogPlain)
      .op("CloseSettingAppDialogPlain", &GuiButtons::CloseSettingAppDialogPlain)
      .op("CloseParentCheck", &GuiButtons::CloseParentCheck)
      .op("OpenDownLoadMoreAppsDialog", &GuiButtons::OpenDownLoadMoreAppsDialog)
      .op("CheckParentOpenDownLoadMoreAppsDialog",
          &GuiButtons::CheckParentOpenDownLoadMoreAppsDialog)
      .op("CloseDownloadMoreApps", &GuiButtons::CloseDownloadMoreApps)
      .op("OpenRateAppDialog", &GuiButtons::OpenRateAppDialog)
      .op("CheckParentOpenRateAppDialog", &GuiButtons::CheckParentOpenRateAppDialog)
      .op("RateAppAndCloseDialog", &GuiButtons::RateAppAndCloseDialog)
      .op("CloseRateAppDialog", &GuiButtons::CloseRateAppDialog)
      .op("CheckParentRateApp", &GuiButtons::CheckParentRateApp)
      .op("EnableAllColliderBoxes", &GuiButtons::EnableAllColliderBoxes)
      .op("SetCoolDown", &GuiButtons::SetCoolDown);
}

namespace {

constexpr double kGatePoll = 0.1;         // seconds between looks at the gate status
constexpr double kCollidersReturn = 0.4;  // seconds from a close to taps on the menu
constexpr double kBackCoolDown = 1.0;     // seconds after the last back-key frame

void setActive(const ObjectRef& o, bool active) {
  if (o) o->setActive(active);
}
bool isOpen(const ObjectRef& o) { return o && o->activeOwn(); }

// An inactive child is passed over with everything below it, so its boxes keep the state they had.
// The object passed in is switched without that test.
void switchBoxes(GameObject& o, bool on) {
  for (auto& c : o.components())
    if (auto* box = dynamic_cast<BoxCollider*>(c.get())) box->setEnabled(on);
  for (GameObject* child : o.children())
    if (child->activeOwn()) switchBoxes(*child, on);
}

}  // namespace

// A missing identifier is only logged; the menu goes on working.
void GuiButtons::start() {
  if (IphoneRateApp.empty()) engine().log().error("you need IphoneRateApp!!!");
  if (AndroidRateApp.empty()) engine().log().error("you need AndroidRateApp!!!");
}

// Runs its close logic on every frame the key is down, not just the first. The frame that closes a
// dialog sets CoolDown, and the following frames of the same press find nothing open but are kept
// from quitting by it.
void GuiButtons::update() {
  if (!engine().input().backKeyDown) {
    backReleased_ = true;
    return;
  }
  // A key still held from the level that sent us here is not a new press:
  // it would end the game the moment the menu appears.
  if (!backReleased_) return;
  if (isOpen(RateAppDialog)) {
    CloseRateAppDialog();
    CoolDown = true;
  } else if (isOpen(DownloadAppDialog)) {
    CloseDownloadMoreApps();
    CoolDown = true;
  } else if (isOpen(SettingAppDialog)) {
    CloseSettingAppDialog(true);
    CoolDown = true;
  } else if (isOpen(NewGameDownloadDialog)) {
    EnableButtonsAndBackGroundClicks();
    NewGameDownloadDialog->setActive(false);
    CoolDown = true;
  }
  // Restarting the timer on each held frame counts the second from the last of them: a key held
  // for 3 s keeps CoolDown set until about 4 s after the press.
  cancelScheduled("SetCoolDown");
  schedule("SetCoolDown", kBackCoolDown);
  if (!CoolDown) {
    engine().log().info("exit");
    engine().app().quit();
  }
}

void GuiButtons::OpenSettingAppsDialog() {
  // Cleared before the poll starts, or a 2 left from an earlier gate would open the settings at
  // the first look.
  ParentCheckStatus = 0;
  DisableButtonsAndBackGroundClicks();
  setActive(parentCheck, true);
  scheduleRepeating("CheckParentOpenSettingAppsDialog", kGatePoll, kGatePoll);
}

// While the status is 0 neither branch runs and the poll goes on. Either answer hides the gate and
// stops the poll, but only a pass leaves the menu disabled, now behind the settings dialog.
void GuiButtons::CheckParentOpenSettingAppsDialog() {
  if (ParentCheckStatus == 1) {
    EnableButtonsAndBackGroundClicks();
    setActive(SettingAppDialog, false);
    setActive(parentCheck, false);
    cancelScheduled("CheckParentOpenSettingAppsDialog");
  } else if (ParentCheckStatus == 2) {
    DisableButtonsAndBackGroundClicks();
    setActive(parentCheck, false);
    setActive(SettingAppDialog, true);
    cancelScheduled("CheckParentOpenSettingAppsDialog");
    // Remembered for the rate-app dialog, which can then open the store without a second gate.
    gatePassed_ = true;
  }
}

// With false the menu stays disabled and gatePassed_ is kept.
void GuiButtons::CloseSettingAppDialog(bool enableBackgroundButtons) {
  if (enableBackgroundButtons) EnableButtonsAndBackGroundClicks();
  setActive(SettingAppDialog, false);
}

// The status serves this component's own polls, which hide the gate at their next look;
// tellCancelled() serves those waiting on the gate itself.
void GuiButtons::CloseParentCheck() {
  ParentCheckStatus = 1;
  if (auto* gate = parentCheck ? parentCheck->get<ParentCheck>() : nullptr) gate->tellCancelled();
}

void GuiButtons::OpenDownLoadMoreAppsDialog() {
  ParentCheckStatus = 0;
  DisableButtonsAndBackGroundClicks();
  setActive(DownloadAppDialog, true);
}

void GuiButtons::CheckParentOpenDownLoadMoreAppsDialog() {
  if (ParentCheckStatus == 2) {
    DisableButtonsAndBackGroundClicks();
    setActive(DownloadAppDialog, true);
    cancelScheduled("CheckParentOpenDownLoadMoreAppsDialog");
  } else if (ParentCheckStatus == 1) {
    cancelScheduled("CheckParentOpenDownLoadMoreAppsDialog");
  }
}

void GuiButtons::CloseDownloadMoreApps() {
  EnableButtonsAndBackGroundClicks();
  setActive(DownloadAppDialog, false);
}

void GuiButtons::OpenRateAppDialog() {
  ParentCheckStatus = 0;
  // Hidden directly, not through CloseSettingAppDialog(true): that would clear gatePassed_ and
  // make the store link ask the gate again.
  setActive(SettingAppDialog, false);
  DisableButtonsAndBackGroundClicks();
  setActive(RateAppDialog, true);
}

void GuiButtons::CheckParentOpenRateAppDialog() {
  if (ParentCheckStatus == 2) {
    setActive(SettingAppDialog, false);
    DisableButtonsAndBackGroundClicks();
    setActive(RateAppDialog, true);
    cancelScheduled("CheckParentOpenRateAppDialog");
  } else if (ParentCheckStatus == 1) {
    cancelScheduled("CheckParentOpenRateAppDialog");
  }
}

void GuiButtons::RateAppAndCloseDialog() {
  if (gatePassed_) {
    RateApp();
    CloseRateAppDialog();
    return;
  }
  // Not reached through the passed gate: the gate takes the dialog's place.
  ParentCheckStatus = 0;
  setActive(RateAppDialog, false);
  DisableButtonsAndBackGroundClicks();
  setActive(parentCheck, true);
  // A poll still running is dropped first, so that one poll at a time watches the gate.
  cancelScheduled("CheckParentRateApp");
  scheduleRepeating("CheckParentRateApp", kGatePoll, kGatePoll);
}

void GuiButtons::CheckParentRateApp() {
  // A gate hidden by something else before it answered counts as cancelled.
  bool gone = !isOpen(parentCheck);
  // Waits only while the gate is showing and unanswered. With status 0 and the gate hidden, the
  // poll ends and the menu returns without opening the store.
  if (ParentCheckStatus != 1 && ParentCheckStatus != 2 && !gone) return;
  setActive(parentCheck, false);
  cancelScheduled("CheckParentRateApp");
  if (ParentCheckStatus == 2) RateApp();
  // Passed, cancelled or hidden, each outcome ends here, since the rate-app dialog was already
  // closed when the gate came up.
  EnableButtonsAndBackGroundClicks();
}

void GuiButtons::CloseRateAppDialog() {
  EnableButtonsAndBackGroundClicks();
  setActive(RateAppDialog, false);
}

void GuiButtons::RateApp() { engine().app().openUrl(kStorePageAddress + AndroidRateApp); }

void GuiButtons::DisableButtonsAndBackGroundClicks() {
  // A switch-on still pending from a dialog closed a moment ago must not
  // bring the level pictures back under this one.
  cancelScheduled("EnableAllColliderBoxes");
  DisableAllColliderBoxes();
  setActive(SettingButton, false);
  setActive(DownloadAppsButton, false);
}

// Both buttons come back: a more-apps button that stayed away after the
// first dialog closed would be gone until the menu is loaded again.
void GuiButtons::EnableButtonsAndBackGroundClicks() {
  // The buttons below return at once, but the level pictures take no taps for another 0.4 s.
  schedule("EnableAllColliderBoxes", kCollidersReturn);
  setActive(SettingButton, true);
  setActive(DownloadAppsButton, true);
  // Back at the menu the pass is over: a rate-app dialog opened from here asks the gate before the
  // store.
  gatePassed_ = false;
}

// Without a LevelHolder there are no pictures to switch, and the rest of the dialog handling is
// unaffected.
void GuiButtons::switchColliderBoxes(bool on) {
  if (LevelHolder) switchBoxes(*LevelHolder, on);
}

}  // namespace pb
