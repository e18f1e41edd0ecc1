/*
 * Keeps the hero's health and ends the level when it runs out. A hit lowers HealthCount and
 * redraws the hearts; the next update that finds health at zero or below takes a life, hides the
 * hero, shows the game-over page and stops time. Respawn can also be called directly, which ends
 * the level whatever health is left. The page's two buttons set time running again before they
 * load a scene.
 */
#include "flow/LevelManager.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "flow/ResetOnRespawn.h"
#include "heroes/main/Controls.h"
#include "progress/SceneNames.h"

namespace {

engine::Registration<LevelManager> registration("LevelManager", [](auto& t) {
  t.field("waitToRespawn", &LevelManager::waitToRespawn)
      .field("deathExplosion", &LevelManager::deathExplosion)
      .field("coinCount", &LevelManager::coinCount)
      .field("coinText", &LevelManager::coinText)
      .field("heart1", &LevelManager::heart1)
      .field("heart2", &LevelManager::heart2)
      .field("heart3", &LevelManager::heart3)
      .field("HeartFull", &LevelManager::HeartFull)
      .field("HeartHalf", &LevelManager::HeartHalf)
      .field("HeartEmpty", &LevelManager::HeartEmpty)
      .field("maxHealth", &LevelManager::maxHealth)
      .field("HealthCount", &LevelManager::HealthCount)
      .field("objectToReset", &LevelManager::objectToReset)
      .field("coinSound", &LevelManager::coinSound)
      .field("liveText", &LevelManager::liveText)
      .field("gameOverScreen", &LevelManager::gameOverScreen)
      .op("HurtPlayer", &LevelManager::HurtPlayer)
      .op("Respawn", &LevelManager::Respawn)
      .op("updateHeart", &LevelManager::updateHeart)
      .op("AddCoins", &LevelManager::AddCoins)
      .op("GameOverHome", &LevelManager::GameOverHome)
      .op("GameOverRestart", &LevelManager::GameOverRestart);
});

// The normal speed of the game, which the game-over buttons restore.
constexpr float kNormalTimeScale = 1.09f;

}  // namespace

LevelManager::LevelManager() { startingLives = 1; }

void LevelManager::onStart() {
  thePlayer = engine().findObjectOfType<Controls>();
  // Health starts full whatever value HealthCount was given, so maxHealth is the field to set.
  HealthCount = maxHealth;
  if (coinText) coinText->text = "0000";
  currentLives = startingLives;
}

void LevelManager::onUpdate() {
  // Health stays at or below zero after a death, so the flag keeps later updates from taking
  // another life.
  if (HealthCount <= 0 && !flag) {
    Respawn();
    flag = true;
  }
}

void LevelManager::HurtPlayer(int damage) {
  HealthCount -= damage;
  if (thePlayer) thePlayer->knockbackPlayer();
  updateHeart();
}

void LevelManager::Respawn() {
  currentLives -= 1;
  if (liveText) liveText->text = "Lives x " + std::to_string(currentLives);
  if (thePlayer) thePlayer->object().setActive(false);
  if (gameOverScreen) gameOverScreen->setActive(true);
  engine().setTimeScale(0);
}

void LevelManager::updateHeart() {
  // Each heart stands for two points of health: full, half or empty.
  auto heart = [this](engine::Handle<engine::Image>& image, int pointsBefore) {
    if (!image) return;
    int inHeart = HealthCount - pointsBefore;
    if (HealthCount > 6 || inHeart <= 0)
      image->setSprite(HeartEmpty);
    else if (inHeart == 1)
      image->setSprite(HeartHalf);
    else
      image->setSprite(HeartFull);
  };
  // With 3 points left, heart1 gets 3 - 0 = 3 and is full, heart2 gets 3 - 2 = 1 and is half, and
  // heart3 gets 3 - 4 = -1 and is empty.
  heart(heart1, 0);
  heart(heart2, 2);
  heart(heart3, 4);
}

void LevelManager::AddCoins(int cn) {
  coinCount += cn;
  if (coinText) coinText->text = std::to_string(coinCount);
  if (coinSound) coinSound->play();
}

void LevelManager::GameOverHome() {
  engine().setTimeScale(kNormalTimeScale);
  engine().loadScene(SceneNames::mainMenu);
}

void LevelManager::GameOverRestart() {
  // Respawn left the time scale at 0, so it is restored before the same scene is loaded again by
  // its index.
  engine().setTimeScale(kNormalTimeScale);
  engine().loadScene(engine().activeScene().buildIndex());
}
