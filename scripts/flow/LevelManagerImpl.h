// The level manager family's behaviour, included by each kit's own source file
// where its table is complete, next to its explicit instantiation and its
// registration (registerLevelManager<Kit>()).
#pragma once

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "flow/LevelManager.h"
#include "flow/ResetOnRespawn.h"
#include "presentation/HurtFlash.h"
#include "presentation/SoundBank.h"
#include "progress/SceneNames.h"

namespace levelmanager {
// The normal speed of the game, which the game-over buttons restore.
constexpr float kNormalTimeScale = 1.09f;
// What the game-over page says: a fall with health left, or no health left.
constexpr const char* kFellMessage = "You fell";
constexpr const char* kWornOutMessage = "No health left";
}  // namespace levelmanager

template <class Kit>
LevelManagerOf<Kit>::LevelManagerOf() {
  startingLives = 1;
}

// The handle stays empty when the scene has no such hero, so the methods below test it before they
// use it.
template <class Kit>
void LevelManagerOf<Kit>::findHero() {
  thePlayer = engine().template findObjectOfType<Hero>();
}

template <class Kit>
void LevelManagerOf<Kit>::onCreate() {
  // The kit's table settles this at compile time: the hero is looked up once, either here or in
  // onStart.
  if constexpr (Kit::heroFoundAtCreation) findHero();
}

template <class Kit>
void LevelManagerOf<Kit>::onStart() {
  if constexpr (!Kit::heroFoundAtCreation) findHero();
  HealthCount = maxHealth;
  if constexpr (Kit::writesCoinTextAtStart) {
    if (coinText) coinText->text = "0000";
  }
  currentLives = startingLives;
}

template <class Kit>
void LevelManagerOf<Kit>::onUpdate() {
  // A blow only lowers health; the death it causes is noticed here. A fall calls Respawn directly
  // and does not set this flag.
  if (HealthCount <= 0 && !flag) {
    Respawn();
    flag = true;
  }
}

// The sound and the hearts do not depend on a hero being found, and the flash is skipped for a
// hero without a HurtFlash. The hearts are redrawn after the subtraction, so a fatal blow has
// already updated them when tellDeath copies them.
template <class Kit>
void LevelManagerOf<Kit>::HurtPlayer(int damage) {
  HealthCount -= damage;
  if (thePlayer) {
    thePlayer->knockbackPlayer();
    if (auto* flash = thePlayer->template getComponent<HurtFlash>()) flash->flash();
  }
  SoundBank::play(*this, SoundCue::hurt);
  updateHeart();
}

// Health tells the two deaths apart: a fall with 4 points left writes "You fell", while a blow
// that takes 1 point to 0 or below writes "No health left". The guard matters most for kits
// without a delay, where Respawn does not use `ending` and a second call would repeat the sound.
template <class Kit>
void LevelManagerOf<Kit>::tellDeath() {
  if (deathTold) return;
  deathTold = true;
  SoundBank::play(*this, SoundCue::death);
  if (gameOverMessage) gameOverMessage->text = HealthCount > 0 ? levelmanager::kFellMessage : levelmanager::kWornOutMessage;
  engine::Handle<engine::Image>* hud[] = {&heart1, &heart2, &heart3};
  // The page may list fewer hearts than the level shows, or more; pairs are copied by index up to
  // the shorter of the list and three.
  for (size_t i = 0; i < gameOverHearts.size() && i < 3; ++i)
    if (gameOverHearts[i] && *hud[i]) gameOverHearts[i]->setSprite((*hud[i])->sprite);
}

// The sign of the kit's delay picks the ending at compile time. Below zero the page comes up
// within this call; otherwise the kit's death reaction plays first and a routine brings the page
// later. The branch not taken is not instantiated, so a kit with a negative delay needs no
// lifeLost.
template <class Kit>
void LevelManagerOf<Kit>::Respawn() {
  if constexpr (Kit::gameOverDelay >= 0) {
    // The game keeps running during the delay, so a kill plane or an update may call again; this
    // must come before the life is taken, or one death would cost two.
    if (ending) return;
    ending = true;
  }
  currentLives -= 1;
  tellDeath();
  if constexpr (Kit::writesLivesText) {
    if (liveText) liveText->text = "Lives x " + std::to_string(currentLives);
  }
  if constexpr (Kit::gameOverDelay < 0) {
    showGameOver();
  } else {
    // The hero's object is still active here, so his reaction can be seen until the delay is over.
    if (thePlayer) Kit::lifeLost(*thePlayer);
    startRoutine(gameOverAfterDelay(), "gameOverAfterDelay");
  }
}

template <class Kit>
void LevelManagerOf<Kit>::showGameOver() {
  if (thePlayer) thePlayer->object().setActive(false);
  if (gameOverScreen) gameOverScreen->setActive(true);
  engine().setTimeScale(0);
}

template <class Kit>
engine::Routine LevelManagerOf<Kit>::gameOverAfterDelay() {
  // The handles are tested after the wait, not before, because the hero or the page may be gone by
  // then.
  co_await engine::wait(Kit::gameOverDelay);
  engine().setTimeScale(0);
  if (thePlayer) thePlayer->object().setActive(false);
  if (gameOverScreen) gameOverScreen->setActive(true);
}

template <class Kit>
void LevelManagerOf<Kit>::updateHeart() {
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
  // With 5 points left the hearts get 5, 3 and 1, so two are full and the third is half.
  heart(heart1, 0);
  heart(heart2, 2);
  heart(heart3, 4);
}

template <class Kit>
void LevelManagerOf<Kit>::AddCoins(int cn) {
  coinCount += cn;
  if (coinText) coinText->text = std::to_string(coinCount);
  if (coinSound) coinSound->play();
}

template <class Kit>
void LevelManagerOf<Kit>::GameOverHome() {
  engine().setTimeScale(levelmanager::kNormalTimeScale);
  engine().loadScene(SceneNames::mainMenu);
}

template <class Kit>
void LevelManagerOf<Kit>::GameOverRestart() {
  // Time must run again before the load, since the ending set the scale to 0.
  engine().setTimeScale(levelmanager::kNormalTimeScale);
  engine().loadScene(engine().activeScene().buildIndex());
}

// Registers a kit's manager under the kit's name with the family's fields and
// operations.
template <class Kit>
engine::Registration<LevelManagerOf<Kit>> registerLevelManager() {
  using M = LevelManagerOf<Kit>;
  // Each kit passes its own name, so managers with the same fields and operations stay distinct
  // types in the registry. A new field of the template has to be added to this list to be
  // registered.
  return engine::Registration<M>(Kit::managerName, [](auto& t) {
    t.field("waitToRespawn", &M::waitToRespawn)
        .field("deathExplosion", &M::deathExplosion)
        .field("coinCount", &M::coinCount)
        .field("coinText", &M::coinText)
        .field("heart1", &M::heart1)
        .field("heart2", &M::heart2)
        .field("heart3", &M::heart3)
        .field("HeartFull", &M::HeartFull)
        .field("HeartHalf", &M::HeartHalf)
        .field("HeartEmpty", &M::HeartEmpty)
        .field("maxHealth", &M::maxHealth)
        .field("HealthCount", &M::HealthCount)
        .field("objectToReset", &M::objectToReset)
        .field("coinSound", &M::coinSound)
        .field("liveText", &M::liveText)
        .field("gameOverScreen", &M::gameOverScreen)
        .field("gameOverMessage", &M::gameOverMessage)
        .field("gameOverHearts", &M::gameOverHearts)
        .op("HurtPlayer", &M::HurtPlayer)
        .op("Respawn", &M::Respawn)
        .op("updateHeart", &M::updateHeart)
        .op("AddCoins", &M::AddCoins)
        .op("GameOverHome", &M::GameOverHome)
        .op("GameOverRestart", &M::GameOverRestart);
  });
}
