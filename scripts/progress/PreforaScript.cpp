/*
 * Sets up a menu scene at start and serves the registered score operations. onStart compares the
 * scene with the first one recorded in GameScreenStatus to choose what is shown, then sets the
 * time scale and reads the level and coin counters, creating them when missing. The score lives in
 * playerScore: increasing and decreasing change it in memory and refresh the text, and only
 * SaveData writes it to the preferences.
 */
#include "progress/PreforaScript.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "progress/GameScreenStatus.h"
#include "progress/ProgressKeys.h"
#include "progress/StoreReset.h"

namespace {

engine::Registration<PreforaScript> registration("PreforaScript", [](auto& t) {
  t.field("scoreText", &PreforaScript::scoreText)
      .field("coinText", &PreforaScript::coinText)
      .field("SplashScreen", &PreforaScript::SplashScreen)
      .field("levelSelectionScreen", &PreforaScript::levelSelectionScreen)
      .field("gameTitle", &PreforaScript::gameTitle)
      .field("levelSelectionPanel", &PreforaScript::levelSelectionPanel)
      .op("SaveData", &PreforaScript::SaveData)
      .op("LoadData", &PreforaScript::LoadData)
      .op("IncreaseScore", &PreforaScript::IncreaseScore)
      .op("DecreaseScore", &PreforaScript::DecreaseScore)
      .op("ClearPP", &PreforaScript::ClearPP);
});

void setActive(const engine::Handle<engine::Object>& o, bool active) {
  if (o) o->setActive(active);
}

}  // namespace

void PreforaScript::onStart() {
  const std::string& scene = engine().activeScene().name();
  // Each name is set only while empty, so the previous screen keeps the first menu scene's name.
  // Setting it here also makes the dereference below valid.
  if (!GameScreenStatus::previousScreen()) GameScreenStatus::setPreviousScreen(scene);
  if (!GameScreenStatus::currentScreen()) GameScreenStatus::setCurrentScreen(scene);

  // Only the first menu scene of the run keeps its splash and title.
  if (*GameScreenStatus::previousScreen() == scene) {
    setActive(levelSelectionScreen, true);
  } else {
    setActive(SplashScreen, false);
    setActive(levelSelectionScreen, true);
    setActive(gameTitle, false);
  }
  setActive(levelSelectionPanel, true);

  engine().setTimeScale(1.09f);

  engine::Prefs& p = prefs();
  // The default is written to the store, not just assumed, so other readers find the key too.
  if (!p.hasKey(ProgressKeys::currentLevel)) p.setInt(ProgressKeys::currentLevel, 1);
  currentLevel = p.getInt(ProgressKeys::currentLevel);
  if (!p.hasKey(ProgressKeys::totalCoins)) p.setInt(ProgressKeys::totalCoins, 0);
  totalCoins = p.getInt(ProgressKeys::totalCoins);
}

void PreforaScript::SaveData() {
  engine::Prefs& p = prefs();
  p.setInt(ProgressKeys::score, playerScore);
  p.save();
  // Logs the value read back from the preferences rather than the member.
  engine::Log::info("Player Score is " + std::to_string(p.getInt(ProgressKeys::score)));
}

void PreforaScript::LoadData() {
  // Replaces the score in memory, so changes made since the last SaveData are dropped.
  playerScore = prefs().getInt(ProgressKeys::score);
  showScore();
}

// The score wraps at the ends of its 32-bit range instead of overflowing.
void PreforaScript::IncreaseScore() {
  // Unsigned addition wraps by definition where signed overflow would be undefined: 2147483647
  // becomes -2147483648.
  playerScore = static_cast<int32_t>(static_cast<uint32_t>(playerScore) + 1u);
  showScore();
}

void PreforaScript::DecreaseScore() {
  playerScore = static_cast<int32_t>(static_cast<uint32_t>(playerScore) - 1u);
  showScore();
}

// Only the store is reset; playerScore and the counters read in onStart keep their values in
// memory.
void PreforaScript::ClearPP() { progress::resetWholeStore(prefs()); }

void PreforaScript::showScore() {
  if (scoreText) scoreText->text = std::to_string(playerScore);
}
