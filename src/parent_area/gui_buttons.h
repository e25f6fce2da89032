#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace pb {

// The dialog manager on the main menu's "GUI" object: the settings dialog
// (behind the parental gate), the more-apps and the rate-app dialogs, and
// the menu's back key. While a dialog is up the menu's background is off:
// the settings and more-apps buttons are hidden and the level pictures'
// box colliders switched off; the buttons come back when the dialog
// closes, the level pictures 0.4 s later. The rate-app dialog's store link
// opens at once only while the parent is still in the settings they passed
// the gate for; anywhere else it asks the gate first. The back key
// closes the open dialog; with none open it ends the game, unless a dialog
// was closed by it within the last second. A key held on from the scene
// before counts only once it has been let go.
class GuiButtons : public Component {
 public:
  ObjectRef SettingAppDialog;
  ObjectRef DownloadAppDialog;
  ObjectRef RateAppDialog;
  ObjectRef NewGameDownloadDialog;  // may be empty; only the back key closes it here
  ObjectRef SettingButton;
  ObjectRef DownloadAppsButton;
  ObjectRef parentCheck;       // "ParentCheck": the gate's object, inactive while no gate shows
  ObjectRef LevelHolder;       // may be empty: no colliders are switched
  std::string AndroidRateApp;  // the app's store identifier
  std::string IphoneRateApp;   // only tested for presence at start

  // The gate status: 0 waiting, 1 cancelled, 2 passed. Written by the gate.
  int ParentCheckStatus = 0;

  void OpenSettingAppsDialog();
  void CheckParentOpenSettingAppsDialog();  // one step of the gate poll, every 0.1 s
  void CloseSettingAppDialog(bool enableBackgroundButtons);
  void CloseSettingAppDialogPlain() { CloseSettingAppDialog(true); }
  void CloseParentCheck();  // status 1; whoever else waits on the gate hears the cancel
  void OpenDownLoadMoreAppsDialog();
  void CheckParentOpenDownLoadMoreAppsDialog();
  void CloseDownloadMoreApps();
  void OpenRateAppDialog();
  void CheckParentOpenRateAppDialog();
  void RateAppAndCloseDialog();
  void CloseRateAppDialog();
  // One step of the gate poll before the rate-app store link (every 0.1 s).
  void CheckParentRateApp();

  // Run only as scheduled calls of this component.
  void EnableAllColliderBoxes() { switchColliderBoxes(true); }
  void SetCoolDown() { CoolDown = false; }

  bool coolDown() const { return CoolDown; }

  // The menu's background (both buttons, the level pictures' colliders) off
  // and back on: around each dialog, and around the gate when it is asked
  // for a store link, so that its keys never reach a level picture.
  void DisableButtonsAndBackGroundClicks();
  void EnableButtonsAndBackGroundClicks();

  void start() override;
  void update() override;
  double nextChangeIn() const override { return kNoChangeDue; }  // answers only the back key

 private:
  void RateApp();
  void DisableAllColliderBoxes() { switchColliderBoxes(false); }
  void switchColliderBoxes(bool on);

  bool CoolDown = false;
  // The gate was passed for the settings dialog and the parent has not gone
  // back to the menu since (the rate-app dialog comes from there).
  bool gatePassed_ = false;
  bool backReleased_ = false;  // the key has been up at least once since the menu started
};

inline constexpr const char* kStorePageAddress = "market://details?id=";

}  // namespace pb
