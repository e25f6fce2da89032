/*
 * Opens the platform's store link behind the parental gate. A tap shows the gate and starts a
 * repeating poll; the poll ends at the first answer, and only a pass opens the link.
 */
#include "promo/gui_banner.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"

namespace pb {

PB_COMPONENT(GuiBanner) {
  c.field("ShopURLGoogle", &GuiBanner::ShopURLGoogle)
      .field("ShopURLApple", &GuiBanner::ShopURLApple)
      .field("ParentCheck", &GuiBanner::ParentCheck)
      .op("DownloadApp", &GuiBanner::DownloadApp)
      .op("CheckParentDownloadApp", &GuiBanner::CheckParentDownloadApp)
      .op("CloseParentCheck", &GuiBanner::CloseParentCheck);
}

// Null on other platforms; the link itself may also be empty, so callers test both.
const std::string* GuiBanner::link() const {
  const AppServices& app = engine().app();
  if (app.platform == PlatformKind::Android) return &ShopURLGoogle;
  if (app.platform == PlatformKind::IPhone) return &ShopURLApple;
  return nullptr;
}

void GuiBanner::DownloadApp() {
  const std::string* shop = link();
  if (!shop || shop->empty()) return;
  if (!gate_.show(*this, ParentCheck)) {
    engine().log().error("GuiBanner: no parental gate at ParentCheck; the store link stays closed");
    return;
  }
  // A second tap replaces the running poll instead of adding another.
  cancelScheduled("CheckParentDownloadApp");
  scheduleRepeating("CheckParentDownloadApp", 0.1, 0.1);
}

void GuiBanner::CheckParentDownloadApp() {
  int answer = gate_.answer();
  // 0 means no answer yet, so the poll goes on; 2 is a pass, and other values just close the gate.
  if (answer == 0) return;
  gate_.hide(*this);
  cancelScheduled("CheckParentDownloadApp");
  const std::string* shop = link();
  if (answer == 2 && shop && !shop->empty()) engine().app().openUrl(*shop);
}

}  // namespace pb
