// The world map's level buttons: a click, the loading overlay with a random
// picture, and the level loaded in the background with its percentage. Also
// the lock marker of level 2, the pack buttons opened by winning level 1.5,
// the twelve information panels about the story's characters, home, back,
// the reset and the three levels loaded directly.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AsyncLoad;
class Text;
}  // namespace engine

class LevelSelectScript : public engine::Component {
public:
  static constexpr int kPanels = 12;

  std::vector<engine::Handle<engine::Object>> levelScreens;
  // Further worlds' objects; kept for the scenes that name them, not used.
  engine::Handle<engine::Object> World2, World3, World4, World5, World6, World7, World8, World9, World10;
  engine::Handle<engine::Object> LevelStage;
  engine::Handle<engine::Object> LevelPack5;
  engine::Handle<engine::Object> LevelPack6;
  engine::Handle<engine::Object> BackButton;
  engine::Handle<engine::Object> HomeButton;
  int32_t scene = 0;
  engine::Handle<engine::Text> loadingText;
  engine::Handle<engine::Object> background;
  engine::Handle<engine::Object> ptext;
  engine::Handle<engine::Object> progressBar;
  std::string levelToLoad;
  engine::Handle<engine::Object> Arrow1;
  engine::Handle<engine::Object> Arrow2;
  std::vector<engine::Handle<engine::Object>> objectPool;
  // The information panels, one per character or group of the story and
  // one about the game's maker. Each opens with a handler of its name
  // ("RajePanel") and closes with its name and "Back" ("RajePanelBack").
  engine::Handle<engine::Object> RajePanel, JennyPanel, PropelmanPanel, SoldiersPanel, HoundsPanel, BatsPanel,
      CrocodilesPanel, DefenderPanel, PattaPanel, ClimberPanel, RiderPanel, CreatorPanel;
  static const std::array<engine::Handle<engine::Object> LevelSelectScript::*, kPanels> panelFields;
  static const std::array<const char*, kPanels> panelNames;

  void onStart() override;
  void onUpdate() override;
  void onDisable() override;

  void Selectlevel(std::string levelToLoad);
  void HideLevelScreens();
  void RestoreDefaults();
  void BackLevel();
  void HomeGo();
  void nextsateglevel_1();
  void nextsateglevel_2();
  void nextsateglevel_3();
  template <int I> void openPanel() { showPanel(I, true); }
  template <int I> void closePanel() { showPanel(I, false); }

  int32_t progressShown() const { return loadProgress; }
  bool loading() const { return loadScene; }
  int32_t shownPicture() const { return currentIndex; }
  int32_t starsOfLevelOne() const { return stars; }

private:
  void CheckLockedLevels();
  engine::Routine loadLevel(std::string level);
  void showProgress(float progress);
  void showPanel(int i, bool on);
  void loadDirect(const char* scene);

  int32_t worldIndex = 0;
  int32_t levelIndex = 0;
  int32_t stars = 0;
  bool loadScene = false;
  int32_t loadProgress = 0;
  int32_t currentIndex = 0;
};
