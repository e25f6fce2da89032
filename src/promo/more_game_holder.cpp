#include "promo/more_game_holder.h"

#include "parent_area/gui_buttons.h"
#include "parent_area/parent_check.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/net/http_client.h"
#include "platform/net/picture_worker.h"
#include "platform/services/base64.h"
#include "platform/services/day_clock.h"
#include "platform/services/decimal.h"
#include "platform/services/preferences.h"
#include "platform/ui/ui_texture.h"

namespace pb {

PB_COMPONENT(MoreGameHolder) {
  c.field("BannerUrl", &MoreGameHolder::BannerUrl)
      .field("BannerUpdateInterval", &MoreGameHolder::BannerUpdateInterval)
      .field("NewGameDownloadButton", &MoreGameHolder::NewGameDownloadButton)
      .field("NewGameDownloadDialog", &MoreGameHolder::NewGameDownloadDialog)
      .field("NewGameBanner", &MoreGameHolder::NewGameBanner)
      .field("ParentCheck", &MoreGameHolder::ParentCheck)
      .op("ShowNewBannerDownloadDialog", &MoreGameHolder::ShowNewBannerDownloadDialog)
      .op("CloseNewBannerDownloadDialog", &MoreGameHolder::CloseNewBannerDownloadDialog)
      .op("DownloadNewGame", &MoreGameHolder::DownloadNewGame)
      .op("CheckParentDownloadApp", &MoreGameHolder::CheckParentDownloadApp)
      .op("CloseParentCheck", &MoreGameHolder::CloseParentCheck);
}

namespace {

std::vector<std::string> splitAtCommas(const std::string& text) {
  std::vector<std::string> fields;
  size_t from = 0;
  while (true) {
    size_t comma = text.find(',', from);
    fields.push_back(text.substr(from, comma - from));
    if (comma == std::string::npos) return fields;
    from = comma + 1;
  }
}

// The longest cache text read back: the Base64 text of the largest picture
// download.
constexpr std::size_t kMaxCacheText = (4u << 20) / 3 * 4 + 8;

}  // namespace

std::string MoreGameHolder::pictureKey(const std::string& bannerName) {
  if (bannerName.empty() || bannerName.size() > 64) return "";
  for (char c : bannerName) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == ' ' || c == '.' || c == '_' || c == '-';
    if (!safe) return "";
  }
  return "BannerPicture/" + bannerName;
}

void MoreGameHolder::start() {
  LoadLastSettings();
  setButtonShown(BannerStatus != 0);
}

// The interval test. While a fetch is out, no other starts, and an interval
// the server set below a minute counts as a minute: an interval of 0 or
// below would otherwise send a request in every frame.
void MoreGameHolder::update() {
  if (settingsRequest_) return;
  DateTime now = engine().service<DayClock>().now();
  double interval = std::max(double(BannerUpdateInterval), kShortestIntervalDays);
  if (daysBetween(BannerLastDate, now) > interval) {
    GetWWWBannerSetting();
    SaveLastSettings();  // still the previous date; the answer's save brings the new one
    BannerLastDate = now;
  }
}

void MoreGameHolder::LoadLastSettings() {
  Preferences& p = engine().prefs();
  BannerStatus = p.getInt("BannerStatus", 0);
  // A date that does not read back counts as never fetched.
  BannerLastDate =
      parseDateTime(p.getString("BannerLastDate", formatDateTime(DateTime::earliest())))
          .value_or(DateTime::earliest());
  BannerName = p.getString("BannerName", "");
  BannerImageUrl = p.getString("BannerImageUrl", "");
  BannerSize.z = p.getFloat("BannerWith", 0.0f);
  BannerSize.w = p.getFloat("BannerHight", 0.0f);
  BannerTargetUrlApple = p.getString("BannerTargetApple", "");
  BannerTargetUrlGoogle = p.getString("BannerTargetGoogle", "");
  // The cached picture shows once the worker has decoded it.
  imgTexture_ = {};
  imgCacheText_.clear();
  showPicture();
  startRoutine(showCachedPicture(BannerName));
}

void MoreGameHolder::SaveLastSettings() {
  Preferences& p = engine().prefs();
  p.setInt("BannerStatus", BannerStatus);
  p.setString("BannerLastDate", formatDateTime(BannerLastDate));
  p.setString("BannerName", BannerName);
  p.setString("BannerImageUrl", BannerImageUrl);
  p.setFloat("BannerWith", BannerSize.z);
  p.setFloat("BannerHight", BannerSize.w);
  p.setString("BannerTargetApple", BannerTargetUrlApple);
  p.setString("BannerTargetGoogle", BannerTargetUrlGoogle);
}

void MoreGameHolder::GetWWWBannerSetting() {
  std::string url =
      BannerUrl.empty() ? engine().config().promoEndpoint + "/brackenfold.html" : BannerUrl;
  settingsRequest_ = engine().service<HttpClient>().get(url, HttpKind::Text);
  startRoutine(WaitForRequest(settingsRequest_));
}

Routine MoreGameHolder::WaitForRequest(std::shared_ptr<HttpRequest> request) {
  co_await untilDone(request);
  if (settingsRequest_ == request) settingsRequest_.reset();
  if (request->failed()) {
    BannerStatus = 0;
    setButtonShown(false);
    SaveLastSettings();
    co_return;
  }
  if (!takeAnswer(request->text())) co_return;
  // Only the current game's picture is kept: a new name drops the old one.
  std::string cachedName = engine().prefs().getString("BannerName", "");
  if (cachedName != BannerName) forgetPicture(cachedName);
  SaveLastSettings();
  UpdateBannerImage();
}

bool MoreGameHolder::takeAnswer(const std::string& answer) {
  std::vector<std::string> f = splitAtCommas(answer);
  if (f.size() < 2) return false;
  auto status = parseDecimalInt(f[0]);
  if (!status) return false;
  BannerStatus = *status;
  BannerName = f[1];
  if (f.size() < 3) return false;
  BannerImageUrl = f[2];
  auto width = f.size() > 3 ? parseDecimalFloat(f[3]) : std::nullopt;
  if (!width) return false;
  BannerSize.z = *width;
  auto height = f.size() > 4 ? parseDecimalFloat(f[4]) : std::nullopt;
  if (!height) return false;
  BannerSize.w = *height;
  if (f.size() < 6) return false;
  BannerTargetUrlGoogle = f[5];
  if (f.size() < 7) return false;
  BannerTargetUrlApple = f[6];
  auto interval = f.size() > 7 ? parseDecimalInt(f[7]) : std::nullopt;
  if (!interval) return false;
  BannerUpdateInterval = *interval;
  return true;
}

// A download still running is not taken over by a later answer (its
// picture would never show): the later one starts when it has ended.
void MoreGameHolder::UpdateBannerImage() {
  nextImage_.emplace(BannerImageUrl, BannerName);
  if (!imageSource_) startImageDownload();
}

void MoreGameHolder::startImageDownload() {
  if (!nextImage_) return;
  auto [url, name] = std::move(*nextImage_);
  nextImage_.reset();
  imageSource_ = engine().service<HttpClient>().get(url, HttpKind::Picture);
  startRoutine(loadImageUrl(imageSource_, std::move(name)));
}

Routine MoreGameHolder::loadImageUrl(std::shared_ptr<HttpRequest> source, std::string name) {
  while (!source->done()) co_await seconds(0.5);
  std::shared_ptr<PictureJob> job;
  if (!source->failed()) {
    // Decoded (and made into its cache text) off the frame loop.
    job =
        engine().service<PictureWorker>().decode(source->bytes(), "banner \"" + name + "\"", true);
    co_await untilDone(job);
  }
  imageSource_.reset();
  // A picture of a game a later answer has replaced is not shown.
  if (name == BannerName) {
    if (job && job->image()) {
      cachedJob_.reset();
      imgTexture_ = *job->image();
      imgCacheText_ = job->cacheText();
      showPicture();
      startRoutine(SaveTexture(name, name));
    } else {
      // A download that failed or does not decode leaves the cache alone;
      // the dialog shows what is cached under the current name (or nothing).
      startRoutine(showCachedPicture(name));
    }
  }
  startImageDownload();
}

Routine MoreGameHolder::showCachedPicture(std::string name) {
  std::string key = pictureKey(name);
  std::string text = key.empty() ? "" : engine().prefs().getString(key, "");
  std::shared_ptr<PictureJob> job;
  if (!text.empty() && text.size() <= kMaxCacheText) {
    job = engine().service<PictureWorker>().decodeBase64(text, "cached banner \"" + name + "\"");
    cachedJob_ = job;
    co_await untilDone(job);
    if (cachedJob_ != job) co_return;  // a download's picture came first
    cachedJob_.reset();
  }
  if (job && job->image()) {
    imgTexture_ = *job->image();
    imgCacheText_ = std::move(text);
  } else {
    imgTexture_ = {};
    imgCacheText_.clear();
  }
  showPicture();
}

void MoreGameHolder::forgetPicture(const std::string& name) {
  std::string key = pictureKey(name);
  if (key.empty()) return;
  Preferences& p = engine().prefs();
  for (const char* suffix : {"", "_w", "_h"})
    if (p.hasKey(key + suffix)) p.deleteKey(key + suffix);
}

Routine MoreGameHolder::SaveTexture(std::string /*imageName*/, std::string saveAs) {
  std::string key = pictureKey(saveAs);
  if (!imgTexture_.empty() && !key.empty()) {
    std::string text = imgCacheText_;
    if (text.empty()) {
      std::vector<std::uint8_t> png = encodePng(imgTexture_);
      if (!png.empty()) text = base64Encode(png);
    }
    if (!text.empty()) {
      Preferences& p = engine().prefs();
      p.setString(key, text);
      p.setInt(key + "_w", imgTexture_.width);
      p.setInt(key + "_h", imgTexture_.height);
    }
  }
  co_await nextFrame();
}

Image MoreGameHolder::RetriveTexture(const std::string& savedImageName) {
  Preferences& p = engine().prefs();
  std::string key = pictureKey(savedImageName);
  std::string text = key.empty() ? "" : p.getString(key, "");
  if (text.size() > kMaxCacheText) return {};
  auto bytes = base64Decode(text);
  if (!bytes || bytes->empty()) return {};
  return decodePicture(*bytes).value_or(Image{});
}

float MoreGameHolder::GetResizeFaktor() const {
  int h = engine().input().screenHeight;
  return h > 0 ? defaultDisplaySize_.y / float(h) : 1.0f;
}

void MoreGameHolder::showPicture() {
  UITexture* banner = NewGameBanner ? NewGameBanner->get<UITexture>() : nullptr;
  if (!banner) return;
  if (imgTexture_.empty())
    banner->clearImage();
  else
    banner->setImage(imgTexture_.rgba.data(), imgTexture_.width, imgTexture_.height);
}

void MoreGameHolder::setButtonShown(bool shown) {
  if (NewGameDownloadButton) NewGameDownloadButton->setActive(shown);
}

// The menu's dialog manager, the one the gate reports to: it switches the
// menu's background (buttons, level pictures) off under a dialog.
GuiButtons* MoreGameHolder::dialogManager() const {
  pb::ParentCheck* gate = ParentCheck ? ParentCheck->get<pb::ParentCheck>() : nullptr;
  return gate && gate->guiButtons ? gate->guiButtons->get<GuiButtons>() : nullptr;
}

// Under the open dialog the level pictures take no taps, as under the
// menu's other dialogs: a tap on its banner would start the level behind it.
void MoreGameHolder::ShowNewBannerDownloadDialog() {
  if (NewGameDownloadDialog) NewGameDownloadDialog->setActive(true);
  if (GuiButtons* gb = dialogManager()) gb->DisableButtonsAndBackGroundClicks();
  setButtonShown(false);
  BannerStatus = 0;
}

void MoreGameHolder::CloseNewBannerDownloadDialog() {
  if (!NewGameDownloadDialog || !NewGameDownloadDialog->activeOwn()) return;
  NewGameDownloadDialog->setActive(false);
  if (GuiButtons* gb = dialogManager()) gb->EnableButtonsAndBackGroundClicks();
}

// A child must not leave the game by two taps on the menu's brightest
// button: on every platform the store link opens only behind the parental
// gate, which answers this component's poll (2 passed, 1 cancelled).
void MoreGameHolder::DownloadNewGame() {
  AppServices& app = engine().app();
  bool linked = false;
  if (app.platform == PlatformKind::Android) linked = !BannerTargetUrlGoogle.empty();
  if (app.platform == PlatformKind::IPhone) {
    linked = !BannerTargetUrlApple.empty() && !BannerTargetUrlGoogle.empty();
    if (linked) engine().log().info(app.systemLanguage);
  }
  if (!linked) return;
  if (!gate_.show(*this, ParentCheck)) {
    engine().log().error(
        "MoreGameHolder: no parental gate at ParentCheck; the store link stays closed");
    return;
  }
  // The gate takes the dialog's place; a cancel brings the dialog back.
  dialogUnderGate_ = NewGameDownloadDialog && NewGameDownloadDialog->activeOwn();
  if (NewGameDownloadDialog) NewGameDownloadDialog->setActive(false);
  cancelScheduled("CheckParentDownloadApp");
  scheduleRepeating("CheckParentDownloadApp", 0.1, 0.1);
}

void MoreGameHolder::CheckParentDownloadApp() {
  int answer = gate_.answer();
  if (answer == 0) return;
  gate_.hide(*this);
  cancelScheduled("CheckParentDownloadApp");
  if (answer != 2) {
    if (dialogUnderGate_) ShowNewBannerDownloadDialog();
    return;
  }
  AppServices& app = engine().app();
  app.openUrl(app.platform == PlatformKind::Android ? BannerTargetUrlGoogle : BannerTargetUrlApple);
  BannerStatus = 0;
  CloseNewBannerDownloadDialog();
  SaveLastSettings();
}

}  // namespace pb
