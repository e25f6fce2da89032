#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/assets/picture_codec.h"
#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/services/date_time.h"

namespace pb {

class HttpRequest;

// The cross-promotion banner of the main menu. It keeps the banner settings
// (what other game to offer, its picture and store links) in the preferences
// store, fetches them again from the promo server at most once per update
// interval, downloads and caches the banner picture, and runs the new-game
// dialog that opens the game's store page.
class MoreGameHolder : public Component {
 public:
  // Settings.
  std::string BannerUrl;         // where the settings answer comes from
  int BannerUpdateInterval = 1;  // days between fetches; every parsed answer sets it, never saved
  ObjectRef NewGameDownloadButton;  // the menu button that opens the dialog
  ObjectRef NewGameDownloadDialog;  // the new-game dialog
  ObjectRef NewGameBanner;          // the dialog's picture widget (a UITexture)
  ObjectRef ParentCheck;            // the parental gate shown before the iPhone store link opens

  // The banner settings, as loaded, fetched and saved.
  int BannerStatus = 0;        // 0: nothing to offer (or offered), else show the new-game button
  DateTime BannerLastDate;     // when the last fetch started
  std::string BannerName;      // the advertised game; also the picture's cache key
  std::string BannerImageUrl;  // the banner picture
  glm::vec4 BannerSize{0.0f};  // x, y, width, height; only width and height (pixels) are used
  std::string BannerTargetUrlApple;   // store link on the iPhone
  std::string BannerTargetUrlGoogle;  // store link on Android

  MoreGameHolder();

  // Operations the dialog's controls call.
  void ShowNewBannerDownloadDialog();
  void CloseNewBannerDownloadDialog();
  void DownloadNewGame();
  // One step of the parental-gate poll of the iPhone path (every 0.1 s).
  void CheckParentDownloadApp();
  // The gate's close control: the iPhone path gives up (status 1).
  void CloseParentCheck() { parentCheckStatus_ = 1; }

  // The gate's answer on the iPhone path: 2 passed, 1 cancelled.
  void setParentCheckStatus(int status) { parentCheckStatus_ = status; }
  int parentCheckStatus() const { return parentCheckStatus_; }

  // Writes the current picture to the cache under `saveAs` (PNG as Base64,
  // width, height), then waits a frame. `imageName` is not read.
  Routine SaveTexture(std::string imageName, std::string saveAs);
  // The picture cached under the name; an empty one when nothing readable is.
  Image RetriveTexture(const std::string& savedImageName);
  // 768 divided by the screen height in pixels.
  float GetResizeFaktor() const;

  const Image& picture() const { return imgTexture_; }
  // A settings fetch has started and its answer is not handled yet.
  bool fetching() const { return settingsRequest_ != nullptr; }

  void start() override;
  void update() override;
  // Between fetches it only compares days, which a resting window's
  // occasional frames see in time; a fetch runs in a routine.
  double nextChangeIn() const override { return kNoChangeDue; }

 private:
  void LoadLastSettings();
  void SaveLastSettings();
  void GetWWWBannerSetting();
  Routine WaitForRequest(std::shared_ptr<HttpRequest> request);
  // Reads the answer's fields in order; false at the first missing or
  // unreadable one (the fields before it keep their new values).
  bool takeAnswer(const std::string& answer);
  void UpdateBannerImage();
  Routine loadImageUrl(std::shared_ptr<HttpRequest> source);
  void showPicture();
  void setButtonShown(bool shown);
  void showGate();
  void hideGate();

  Image imgTexture_;
  std::shared_ptr<HttpRequest> imageSource_;
  std::shared_ptr<HttpRequest> settingsRequest_;
  int parentCheckStatus_ = 0;
  glm::vec2 defaultDisplaySize_{1024.0f, 768.0f};
};

}  // namespace pb
