#pragma once

// A small main menu for the parents' area: one level picture, the "GUI"
// object with the dialog manager, its dialogs and buttons, and the gate
// with its keypad. Screen 1024x768: the UI camera shows one unit per pixel,
// so a UI point (x, y) is seen at pixel (512 + x, 384 - y).

#include <string>

#include "scene_fixture.h"

namespace pb::test {

inline std::string keypadButtons() {
  std::string out;
  for (int d = 1; d <= 9; ++d) {
    int x = -100 + 100 * ((d - 1) % 3), y = 100 - 100 * ((d - 1) / 3);
    out += R"(,{"name": "Key)" + std::to_string(d) + R"(", "position": [)" + std::to_string(x) +
           ", " + std::to_string(y) +
           R"(, 0], "components": [{"kind": "BoxCollider", "size": [80, 80, 10]},
              {"kind": "UIButton", "onClick": [{"target": "GUI/Gate", "operation": "ParentEnterNummer)" +
           std::to_string(d) + R"("}]}]})";
  }
  return out;
}

inline std::string parentAreaScene(const std::string& guiButtonsExtra = "") {
  return R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"kind": "Camera", "orthographicSize": 300}]},
  {"name": "Gestures", "components": [{"kind": "GestureRecognizer"}]},
  {"name": "Levels", "position": [0, -20, 0], "components": [{"kind": "InApp"}], "children": [
    {"name": "Farm", "components": [{"kind": "BoxCollider", "size": [320, 240, 10]}, {"kind": "Level"}]}]},
  {"name": "GUI Camera", "tag": "GUICam", "position": [0, -100000, -10],
   "components": [{"kind": "Camera", "orthographicSize": 384, "depth": 10}]},
  {"name": "GUI", "position": [0, -100000, 0],
   "components": [{"kind": "GuiButtons", "SettingAppDialog": "GUI/Settings",
     "DownloadAppDialog": "GUI/MoreApps", "RateAppDialog": "GUI/RateApp",
     "NewGameDownloadDialog": "GUI/NewGame", "SettingButton": "GUI/SettingButton",
     "DownloadAppsButton": "GUI/MoreAppsButton", "ParentCheck": "GUI/Gate",
     "LevelHolder": "Levels", "AndroidRateApp": "org.example.book", "IphoneRateApp": "123")" +
         guiButtonsExtra + R"(}],
   "children": [
    {"name": "SettingButton", "position": [450, 330, 0]},
    {"name": "MoreAppsButton", "position": [350, 330, 0]},
    {"name": "Settings", "active": false},
    {"name": "MoreApps", "active": false},
    {"name": "RateApp", "active": false},
    {"name": "NewGame", "active": false},
    {"name": "Gate", "active": false,
     "components": [{"kind": "ParentCheck", "GuiButtons": "GUI", "ParentCheckNumberLabel": "GUI/Gate/Words",
       "EnglischNumbers": ["ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"],
       "GermanNumbers": ["NULL", "EINS", "ZWEI", "DREI", "VIER", "FÜNF", "SECHS", "SIEBEN", "ACHT", "NEUN"]},
       {"kind": "BoxCollider", "center": [0, 0, 20], "size": [400, 500, 10]}],
     "children": [{"name": "Words", "position": [0, 200, 0], "components": [{"kind": "UILabel"}]})" +
         keypadButtons() + R"(]}]}]})";
}

// Where the UI camera sees a UI point of the fixture.
inline glm::vec2 uiPixel(float x, float y) { return {512.0f + x, 384.0f - y}; }
inline glm::vec2 keyPixel(int digit) {
  return uiPixel(-100.0f + 100.0f * ((digit - 1) % 3), 100.0f - 100.0f * ((digit - 1) / 3));
}

}  // namespace pb::test
