// The main menu's parents' area as the scene file lays it out: every
// control answers, every label has its seven texts and its twin.
#include <gtest/gtest.h>

#include <functional>

#include "parent_area/gui_buttons.h"
#include "parent_area/parent_check.h"
#include "parent_area/ui_filled_button.h"
#include "parent_area/ui_label_text_switcher_more_languages.h"
#include "platform/core/class_registry.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_sprite.h"
#include "promo/more_game_holder.h"
#include "scene_fixture.h"

namespace pb::test {
namespace {

bool answers(const UICallback& cb) {
  GameObject* o = cb.target.get();
  if (!o) return false;
  for (auto& c : o->components())
    if ((cb.component.empty() || c->kind() == cb.component) &&
        c->classInfo().hasOperation(cb.operation))
      return true;
  return false;
}

TEST(MainMenuParentsArea, EveryControlAnswersAndEveryLabelSpeaksSevenLanguages) {
  TestScene s;
  s.load("mainmenu");
  auto& gui = s.component<GuiButtons>("GUI");
  for (auto* ref :
       {&gui.SettingAppDialog, &gui.DownloadAppDialog, &gui.RateAppDialog, &gui.SettingButton,
        &gui.DownloadAppsButton, &gui.parentCheck, &gui.LevelHolder})
    EXPECT_TRUE(*ref);
  auto& gate = s.component<ParentCheck>("GUI/Gate");
  EXPECT_EQ(gate.EnglischNumbers.size(), 10u);
  EXPECT_EQ(gate.GermanNumbers.size(), 10u);
  int buttons = 0, labels = 0;
  for (auto& o : s.engine().objects()) {
    if (auto* b = o->get<UIButton>()) {
      ++buttons;
      for (auto& cb : b->onClick) EXPECT_TRUE(answers(cb)) << o->path() << ": " << cb.operation;
    }
    if (auto* f = o->get<UIFilledButton>()) {
      EXPECT_TRUE(f->mySprite) << o->path();
      for (auto& cb : f->onChargingDone) EXPECT_TRUE(answers(cb)) << o->path();
    }
    if (auto* l = o->get<UILabelTextSwitcherMoreLanguages>()) {
      ++labels;
      for (auto* t : {&l->DEText, &l->ENText, &l->RUText, &l->SPText, &l->FRText, &l->JapanText,
                      &l->ChinaText})
        EXPECT_FALSE(t->empty()) << o->path();
      if (!l->UnicodeBitMapFont) {
        GameObject* twin = o->parent() ? o->parent()->child(o->name() + "Unicode") : nullptr;
        ASSERT_TRUE(twin) << o->path() << " has no Unicode-font twin";
        auto* t = twin->get<UILabelTextSwitcherMoreLanguages>();
        ASSERT_TRUE(t && t->UnicodeBitMapFont) << twin->path();
        EXPECT_EQ(t->ENText, l->ENText);
        EXPECT_EQ(t->JapanText, l->JapanText);
      }
    }
  }
  EXPECT_GE(buttons, 15);
  EXPECT_GE(labels, 18);
}

// The more-apps dialog shows games still to come. A picture there that
// looks like an app's icon would be tapped and do nothing: each is either
// in a button or drawn faded, as a preview.
TEST(MainMenuParentsArea, TheMoreAppsPicturesAnswerATapOrLookLikePreviews) {
  TestScene s;
  s.load("mainmenu");
  GameObject& dialog = s.object("GUI/MoreApps");
  int pictures = 0;
  std::function<void(GameObject&, bool)> walk = [&](GameObject& o, bool inButton) {
    inButton = inButton || o.get<UIButton>();
    if (auto* sprite = o.get<UISprite>(); sprite && !sprite->picture.empty()) {
      ++pictures;
      EXPECT_TRUE(inButton || sprite->color.a <= 0.5f)
          << o.path() << " looks tappable (alpha " << sprite->color.a << ") and is no button";
    }
    for (GameObject* child : o.children()) walk(*child, inButton);
  };
  walk(dialog, false);
  EXPECT_GE(pictures, 3);
}

// Under the new-game dialog, as under the menu's other dialogs, a tap on
// the dialog does not start the level picture that lies behind it; the
// pictures take taps again once it is closed.
TEST(MainMenuParentsArea, TheNewGameDialogKeepsTapsFromTheLevelsBehindIt) {
  TestScene s;
  s.load("mainmenu");
  s.frame();
  auto& holder = s.component<MoreGameHolder>("NewGame");
  glm::vec2 farm = s.screenPointOf("Levels/Farm");
  holder.ShowNewBannerDownloadDialog();
  EXPECT_FALSE(s.object("GUI/SettingButton").activeOwn());
  s.tap(farm);
  s.seconds(0.5);
  EXPECT_EQ(s.traced("scene-load", "Loading"), 0);
  holder.CloseNewBannerDownloadDialog();
  EXPECT_TRUE(s.object("GUI/SettingButton").activeOwn());
  s.seconds(0.5);
  s.tap(farm);
  s.seconds(0.5);
  EXPECT_EQ(s.traced("scene-load", "Loading"), 1);
}

}  // namespace
}  // namespace pb::test
