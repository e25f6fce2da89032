#include "promo/more_game_holder.h"

#include "parent_area/parent_check.h"
#include "platform/core/class_registry.h"
#include "platform/core/engine.h"
#include "platform/net/http_client.h"
#include "platform/services/base64.h"
#include "platform/services/day_clock.h"
#include "platform/services/decimal.h"
#include "platform/ui/ui_texture.h"
#include "promo/promo_endpoint.h"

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

}  // namespace

MoreGameHolder::MoreGameHolder() : BannerUrl(promoEndpoint() + "/brackenfold.html") {}

void MoreGameHolder::start() {
  LoadLastSettings();
  setButtonShown(BannerStatus != 0);
}

// The interval test. While a fetch is out, no other starts: an interval of
// 0 or below would otherwise send a request in every frame.
void MoreGameHolder::update() {
  if (settingsRequest_) return;
  DateTime now = engine().service<DayClock>().now();
  if (daysBetween(BannerLastDate, now) > BannerUpdateInterval) {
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
  imgTexture_ = RetriveTexture(BannerName);
  showPicture();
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
  settingsRequest_ = engine().service<HttpClient>().get(BannerUrl, HttpKind::Text);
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

void MoreGameHolder::UpdateBannerImage() {
  imageSource_ = engine().service<HttpClient>().get(BannerImageUrl, HttpKind::Picture);
  startRoutine(loadImageUrl(imageSource_));
}

Routine MoreGameHolder::loadImageUrl(std::shared_ptr<HttpRequest> source) {
  while (!source->done()) co_await seconds(0.5);
  if (source != imageSource_) co_return;  // a later answer's download took over
  imageSource_.reset();
  std::optional<Image> downloaded;
  if (!source->failed()) downloaded = decodePicture(source->bytes());
  if (downloaded) {
    imgTexture_ = std::move(*downloaded);
    showPicture();
    startRoutine(SaveTexture(BannerName, BannerName));
  } else {
    // A download that failed or does not decode leaves the cache alone; the
    // dialog shows what is cached under the current name (or nothing).
    imgTexture_ = RetriveTexture(BannerName);
    showPicture();
  }
}

Routine MoreGameHolder::SaveTexture(std::string /*imageName*/, std::string saveAs) {
  if (!imgTexture_.empty()) {
    std::vector<std::uint8_t> png = encodePng(imgTexture_);
    if (!png.empty()) {
      Preferences& p = engine().prefs();
      p.setString(saveAs, base64Encode(png));
      p.setInt(saveAs + "_w", imgTexture_.width);
      p.setInt(saveAs + "_h", imgTexture_.height);
    }
  }
  co_await nextFrame();
}

Image MoreGameHolder::RetriveTexture(const std::string& savedImageName) {
  Preferences& p = engine().prefs();
  std::string text = p.getString(savedImageName, "");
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

// The iPhone path asks the parental gate before the store opens: the gate
// reports its result (2 passed, 1 cancelled) to this component as well as to
// the dialog manager, and the poll acts on it.
void MoreGameHolder::showGate() {
  pb::ParentCheck* gate = ParentCheck ? ParentCheck->get<pb::ParentCheck>() : nullptr;
  if (!gate) return;
  gate->addListener(*this, [this](int status) { parentCheckStatus_ = status; });
  ParentCheck->setActive(true);
}

void MoreGameHolder::hideGate() {
  if (!ParentCheck) return;
  if (auto* gate = ParentCheck->get<pb::ParentCheck>()) gate->removeListener(*this);
  ParentCheck->setActive(false);
}

void MoreGameHolder::ShowNewBannerDownloadDialog() {
  if (NewGameDownloadDialog) NewGameDownloadDialog->setActive(true);
  setButtonShown(false);
  BannerStatus = 0;
}

void MoreGameHolder::CloseNewBannerDownloadDialog() {
  if (NewGameDownloadDialog) NewGameDownloadDialog->setActive(false);
}

void MoreGameHolder::DownloadNewGame() {
  parentCheckStatus_ = 0;
  AppServices& app = engine().app();
  if (app.platform == PlatformKind::Android) {
    app.openUrl(BannerTargetUrlGoogle);
    BannerStatus = 0;
    CloseNewBannerDownloadDialog();
    SaveLastSettings();
    return;
  }
  if (app.platform == PlatformKind::IPhone && !BannerTargetUrlApple.empty() &&
      !BannerTargetUrlGoogle.empty()) {
    engine().log().info(app.systemLanguage);
    showGate();
    cancelScheduled("CheckParentDownloadApp");
    scheduleRepeating("CheckParentDownloadApp", 0.1, 0.1);
  }
}

void MoreGameHolder::CheckParentDownloadApp() {
  // A gate closed by something else without a result counts as cancelled.
  if (parentCheckStatus_ != 2 && ParentCheck && !ParentCheck->activeOwn()) parentCheckStatus_ = 1;
  if (parentCheckStatus_ == 2) {
    engine().app().openUrl(BannerTargetUrlApple);
    BannerStatus = 0;
    CloseNewBannerDownloadDialog();
    SaveLastSettings();
  } else if (parentCheckStatus_ != 1) {
    return;
  }
  hideGate();
  cancelScheduled("CheckParentDownloadApp");
}

}  // namespace pb
