#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "parent_area/gate_request.h"
#include "platform/assets/picture_codec.h"
#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/services/date_time.h"

namespace pb {

class GuiButtons;
class HttpRequest;
class PictureJob;

// The cross-promotion banner of the main menu. It keeps the banner settings
// (what other game to offer, its picture and store links) in the preferences
// store, fetches them again from the promo server at most once per update
// interval, downloads and caches the banner picture, and runs the new-game
// dialog that opens the game's store page.
class MoreGameHolder : public Component {
 public:
  // Settings.
  std::string BannerUrl;         // where the settings answer comes from; empty: the promo server's
  int BannerUpdateInterval = 1;  // days between fetches; every parsed answer sets it, never saved
  ObjectRef NewGameDownloadButton;  // the menu button that opens the dialog
  ObjectRef NewGameDownloadDialog;  // the new-game dialog
  ObjectRef NewGameBanner;          // the dialog's picture widget (a UITexture)
  ObjectRef ParentCheck;            // the parental gate shown before a store link opens

  // The banner settings, as loaded, fetched and saved.
  int BannerStatus = 0;        // 0: nothing to offer (or offered), else show the new-game button
  DateTime BannerLastDate;     // when the last fetch started
  std::string BannerName;      // the advertised game; also the picture's cache key
  std::string BannerImageUrl;  // the banner picture
  glm::vec4 BannerSize{0.0f};  // x, y, width, height; only width and height (pixels) are used
  std::string BannerTargetUrlApple;   // store link on the iPhone
  std::string BannerTargetUrlGoogle;  // store link on Android

  // Operations the dialog's controls call.
  void ShowNewBannerDownloadDialog();
  void CloseNewBannerDownloadDialog();
  void DownloadNewGame();
  // One step of the parental-gate poll before the store link (every 0.1 s).
  void CheckParentDownloadApp();
  // The gate's close control: the store link stays closed.
  void CloseParentCheck() { gate_.cancel(); }

  // Writes the current picture to the cache under `saveAs` (PNG as Base64,
  // width, height), then waits a frame. `imageName` is not read.
  Routine SaveTexture(std::string imageName, std::string saveAs);
  // The picture cached under the name; an empty one when nothing readable is.
  // It decodes on the caller's thread: the menu itself asks the picture
  // worker (LoadLastSettings).
  Image RetriveTexture(const std::string& savedImageName);

  // The banner picture of a game is kept under a key of its own key space,
  // never under one of the game's settings, and only for a name of letters,
  // digits, spaces and "._-" (at most 64): "" for any other name.
  static std::string pictureKey(const std::string& bannerName);
  // At most one settings fetch a minute, whatever interval an answer sets.
  static constexpr double kShortestIntervalDays = 1.0 / (24 * 60);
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
  void startImageDownload();
  Routine loadImageUrl(std::shared_ptr<HttpRequest> source, std::string name);
  Routine showCachedPicture(std::string name);
  void forgetPicture(const std::string& name);
  void showPicture();
  void setButtonShown(bool shown);
  GuiButtons* dialogManager() const;

  Image imgTexture_;
  std::string imgCacheText_;  // imgTexture_ as its cache text, when the worker made it
  std::shared_ptr<HttpRequest> imageSource_;
  // An answer's picture that waits for the running download to end.
  std::optional<std::pair<std::string, std::string>> nextImage_;  // address, name
  std::shared_ptr<PictureJob> cachedJob_;  // the cached picture being decoded at start
  std::shared_ptr<HttpRequest> settingsRequest_;
  GateRequest gate_;
  bool dialogUnderGate_ = false;  // the dialog was open when the gate took its place
  glm::vec2 defaultDisplaySize_{1024.0f, 768.0f};
};

}  // namespace pb
