#include "promo/gui_banner.h"

#include "platform/core/class_registry.h"
#include "platform/core/engine.h"

namespace pb {

PB_COMPONENT(GuiBanner) {
  c.field("ShopURLGoogle", &GuiBanner::ShopURLGoogle)
      .field("ShopURLApple", &GuiBanner::ShopURLApple)
      .op("DownloadApp", &GuiBanner::DownloadApp);
}

void GuiBanner::DownloadApp() {
  AppServices& app = engine().app();
  const std::string* link = nullptr;
  if (app.platform == PlatformKind::Android) link = &ShopURLGoogle;
  if (app.platform == PlatformKind::IPhone) link = &ShopURLApple;
  if (link && !link->empty()) app.openUrl(*link);
}

}  // namespace pb
