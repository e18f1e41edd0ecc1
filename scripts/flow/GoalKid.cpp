/*
 * Times a kid level and settles its win. Any entry asks for an interstitial, but only one tagged
 * "Player" goes on to stop the hero, rate the time, write the unlock keys, show the page and
 * freeze the game. The scene name cached in onStart decides which level is unlocked, and the
 * page's buttons call the scene-loading operations.
 */
#include "flow/GoalKid.h"

#include "engine/anim/animator_component.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "flow/GoalProgress.h"
#include "heroes/main/Controls.h"
#include "progress/CoinController.h"
#include "services/GInterstitialAd.h"

engine::Handle<GoalKid> GoalKid::instance;

namespace {

constexpr float kNormalTimeScale = 1.09f;
constexpr int32_t kGoldForAward = 500;

engine::Registration<GoalKid> registration("GoalKid", [](auto& t) {
  t.field("Levelup", &GoalKid::Levelup)
      .field("bling", &GoalKid::bling)
      .field("DoorCloes", &GoalKid::DoorCloes)
      .field("DoorOpen", &GoalKid::DoorOpen)
      .field("timerText", &GoalKid::timerText)
      .field("levelToLoad", &GoalKid::levelToLoad)
      .field("gold500Comp", &GoalKid::gold500Comp)
      .op("SelectNlevel", &GoalKid::SelectNlevel)
      .op("Selectlevel", &GoalKid::Selectlevel)
      .op("RestartGame", &GoalKid::RestartGame)
      .op("HomeGame", &GoalKid::HomeGame)
      .op("nextsateglevel", &GoalKid::nextsateglevel)
      .op("UnlockLevelsNextLevel", &GoalKid::UnlockLevelsNextLevel)
      .op("UnlockLevels", &GoalKid::UnlockLevels);
});

void showInterstitial() {
  if (GInterstitialAd::instance) GInterstitialAd::instance->ShowInterstitial();
}

}  // namespace

void GoalKid::onStart() {
  instance = this;
  if (Levelup) Levelup->setActive(false);
  player = engine().findObjectOfType<Controls>();
  star1 = engine().find("star1");
  star2 = engine().find("star2");
  star3 = engine().find("star3");
  // Both flags start cleared: one lets the clock run, the other allows the win's own ad.
  isLevelComplete = false;
  isAdShown = false;
  currentLevel = engine().activeScene().name();
}

void GoalKid::onUpdate() {
  // Once the level is won the time no longer grows, so the timer keeps showing the time that was
  // rated.
  if (isLevelComplete) return;
  totalTime += time().deltaTime;
  if (timerText) timerText->text = GoalProgress::timerText(totalTime);
}

void GoalKid::onDisable() { stopAllRoutines(); }

void GoalKid::onTriggerEnter2D(const engine::Contact2D& contact) {
  // Whatever enters, the hero or not.
  showInterstitial();
  if (!contact.compareTag("Player")) return;
  engine::Log::info("GAME WON! :D");
  // A static member, so this works even when onStart found no Controls.
  Controls::move = 0;

  isLevelComplete = true;
  const int stars = GoalProgress::starsFor(totalTime);
  // A time of 84 seconds gives 1 star; from 85 on there are none, and only the lock key written by
  // UnlockLevelsNextLevel opens the way.
  if (stars > 0) UnlockLevels(stars);

  // The flag limits this second request to the hero's first entry; the request at the top has no
  // such limit.
  if (!isAdShown) {
    showInterstitial();
    isAdShown = true;
  }
  if (Levelup) Levelup->setActive(true);

  UnlockLevelsNextLevel();
  if (CoinController::coinCount >= kGoldForAward) gold500Comp = true;
  // Stays at 0 until an operation such as RestartGame sets the normal scale again.
  engine().setTimeScale(0);
}

void GoalKid::SelectNlevel() { Selectlevel(levelToLoad); }

void GoalKid::Selectlevel(std::string level) {
  engine().setTimeScale(kNormalTimeScale);
  engine().loadSceneAsync("Level" + level);
}

void GoalKid::RestartGame() {
  engine().setTimeScale(kNormalTimeScale);
  engine().loadScene(engine().activeScene().buildIndex());
}

void GoalKid::HomeGame() {
  engine().setTimeScale(kNormalTimeScale);
  engine().loadScene("MainMenu");
}

void GoalKid::nextsateglevel() { engine().loadScene("Level1.11"); }

void GoalKid::UnlockLevelsNextLevel() {
  if (auto slot = GoalProgress::unlockNextLevel(prefs(), currentLevel)) {
    // The slot names the level just won, so the one unlocked is one higher: "Level2.3" gives world
    // 2 and level 4.
    worldIndex = slot->world;
    levelIndex = slot->level + 1;
  }
}

void GoalKid::UnlockLevels(int stars) {
  if (auto slot = GoalProgress::unlockLevels(prefs(), currentLevel, stars)) {
    worldIndex = slot->world;
    levelIndex = slot->level + 1;
  }
}
