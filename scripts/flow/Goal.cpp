#include "flow/Goal.h"

#include "engine/anim/animator_component.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "flow/GoalProgress.h"
#include "heroes/main/Controls.h"
#include "persistence/SaveManager.h"
#include "progress/CoinController.h"
#include "progress/CurrentLevel.h"
#include "services/GInterstitialAd.h"

engine::Handle<Goal> Goal::instance;

namespace {

constexpr float kNormalTimeScale = 1.09f;
constexpr int32_t kGoldForAward = 500;

engine::Registration<Goal> registration("Goal", [](auto& t) {
  t.field("Levelup", &Goal::Levelup)
      .field("bling", &Goal::bling)
      .field("DoorCloes", &Goal::DoorCloes)
      .field("DoorOpen", &Goal::DoorOpen)
      .field("timerText", &Goal::timerText)
      .field("levelToLoad", &Goal::levelToLoad)
      .field("gold500Comp", &Goal::gold500Comp)
      .op("SelectNlevel", &Goal::SelectNlevel)
      .op("Selectlevel", &Goal::Selectlevel)
      .op("RestartGame", &Goal::RestartGame)
      .op("HomeGame", &Goal::HomeGame)
      .op("nextsateglevel", &Goal::nextsateglevel)
      .op("UnlockLevelsNextLevel", &Goal::UnlockLevelsNextLevel)
      .op("UnlockLevels", &Goal::UnlockLevels);
});

}  // namespace

void Goal::onStart() {
  instance = this;
  if (Levelup) Levelup->setActive(false);
  player = engine().findObjectOfType<Controls>();
  star1 = engine().find("star1");
  star2 = engine().find("star2");
  star3 = engine().find("star3");
  isLevelComplete = false;
  isAdShown = false;
  currentLevel = engine().activeScene().name();
}

void Goal::onUpdate() {
  if (isLevelComplete) return;
  totalTime += time().deltaTime;
  if (timerText) timerText->text = GoalProgress::timerText(totalTime);
}

void Goal::onDisable() { stopAllRoutines(); }

void Goal::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("Player")) return;
  engine::Log::info("GAME WON! :D");
  Controls::move = 0;

  isLevelComplete = true;
  const int stars = GoalProgress::starsFor(totalTime);
  if (stars > 0) UnlockLevels(stars);

  if (Levelup) Levelup->setActive(true);

  if (!isAdShown) {
    if (GInterstitialAd::instance) GInterstitialAd::instance->ShowInterstitial();
    isAdShown = true;
  }

  // Stored even when lower than the record holds: the last level played counts.
  auto& save = Orlu::Data::SaveManager::Instance;
  if (CurrentLevel::instance && save) {
    save->state.packSevenlevelUnlockedTill = CurrentLevel::instance->currentLevel + 1;
    save->UpdateStats();
  }

  UnlockLevelsNextLevel();
  if (CoinController::coinCount >= kGoldForAward) gold500Comp = true;
  engine().setTimeScale(0);
}

void Goal::SelectNlevel() { Selectlevel(levelToLoad); }

void Goal::Selectlevel(std::string level) {
  engine().setTimeScale(kNormalTimeScale);
  engine().loadSceneAsync("Level" + level);
}

void Goal::RestartGame() {
  engine().setTimeScale(kNormalTimeScale);
  engine().loadScene(engine().activeScene().buildIndex());
}

void Goal::HomeGame() {
  engine().setTimeScale(kNormalTimeScale);
  engine().loadScene("MainMenu");
}

void Goal::nextsateglevel() { engine().loadScene("Level1.11"); }

void Goal::UnlockLevelsNextLevel() {
  if (auto slot = GoalProgress::unlockNextLevel(prefs(), currentLevel)) {
    worldIndex = slot->world;
    levelIndex = slot->level + 1;
  }
}

void Goal::UnlockLevels(int stars) {
  if (auto slot = GoalProgress::unlockLevels(prefs(), currentLevel, stars)) {
    worldIndex = slot->world;
    levelIndex = slot->level + 1;
  }
}
