// Bootstraps a menu scene: chooses between the splash and the level
// selection, sets the game's normal speed, creates the flat-series counters,
// and offers the score buttons and the store reset.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Object;
class Text;
}  // namespace engine

class PreforaScript : public engine::Component {
public:
  engine::Handle<engine::Text> scoreText;
  engine::Handle<engine::Text> coinText;
  engine::Handle<engine::Object> SplashScreen;
  engine::Handle<engine::Object> levelSelectionScreen;
  engine::Handle<engine::Object> gameTitle;
  engine::Handle<engine::Object> levelSelectionPanel;

  void onStart() override;

  void SaveData();
  void LoadData();
  void IncreaseScore();
  void DecreaseScore();
  void ClearPP();

private:
  void showScore();

  int32_t playerScore = 0;
  int32_t currentLevel = 0;
  int32_t totalCoins = 0;
  int32_t selectedChar = 0;
};
