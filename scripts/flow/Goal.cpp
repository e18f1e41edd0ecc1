/*
 * Times a run and settles the win for both goal types from one template. onStart hides the win
 * page and caches the scene name, and onUpdate adds up totalTime until the hero's entry sets
 * isLevelComplete. That entry turns the time into stars, writes the unlock keys through
 * GoalProgress and sets the time scale to 0. The Traits flags choose the ad order and the
 * pack-seven step at compile time.
 */
#include "flow/Goal.h"

#include "engine/anim/animator_component.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/per_engine.h"
#include "engine/ui/text.h"
#include "flow/GoalProgress.h"
#include "persistence/SaveManager.h"
#include "progress/CoinController.h"
#include "progress/CurrentLevel.h"
#include "progress/SceneNames.h"
#include "services/GInterstitialAd.h"

// Each instantiation has its own handle, so a Goal and a GoalKid do not overwrite one another's.
template <class Traits>
engine::Handle<LevelGoal<Traits>> LevelGoal<Traits>::instance;

namespace {

constexpr float kNormalTimeScale = 1.09f;
constexpr int32_t kGoldForAward = 500;

void showInterstitial() {
  if (GInterstitialAd::instance) GInterstitialAd::instance->ShowInterstitial();
}

}  // namespace

template <class Traits>
void LevelGoal<Traits>::onStart() {
  instance = this;
  if (Levelup) Levelup->setActive(false);
  player = findLink<LevelHero>(engine());
  star1 = engine().find("star1");
  star2 = engine().find("star2");
  star3 = engine().find("star3");
  isLevelComplete = false;
  isAdShown = false;
  // The unlock calls look the level up by this name, so it must be set before the hero can win.
  currentLevel = engine().activeScene().name();
}

template <class Traits>
void LevelGoal<Traits>::onUpdate() {
  // The clock stops at the win, so elapsed() and the timer text keep the winning time.
  if (isLevelComplete) return;
  totalTime += time().deltaTime;
  if (timerText) timerText->text = GoalProgress::timerText(totalTime);
}

template <class Traits>
void LevelGoal<Traits>::onDisable() {
  stopAllRoutines();
}

template <class Traits>
void LevelGoal<Traits>::showWinPage() {
  if (Levelup) Levelup->setActive(true);
}

template <class Traits>
void LevelGoal<Traits>::onTriggerEnter2D(const engine::Contact2D& contact) {
  // The members that ask on every entry ask for the hero and for anything else.
  if constexpr (Traits::interstitialOnEveryEntry) showInterstitial();
  if (!contact.compareTag("Player")) return;
  engine::Log::info("GAME WON! :D");
  if (player) player->stopRun();

  isLevelComplete = true;
  const int stars = GoalProgress::starsFor(totalTime);
  // A win in 66 seconds earns 2 stars. At 85 seconds or more there are none and this call is
  // skipped, but UnlockLevelsNextLevel below still writes the next level's lock key.
  if (stars > 0) UnlockLevels(stars);

  if constexpr (!Traits::adBeforeWinPage) showWinPage();

  if (!isAdShown) {
    showInterstitial();
    isAdShown = true;
  }

  if constexpr (Traits::adBeforeWinPage) showWinPage();

  if constexpr (Traits::recordsPackSeven) {
    // Stored even when lower than the record holds: the last level played counts.
    auto& save = Orlu::Data::SaveManager::Instance;
    if (CurrentLevel::instance && save) {
      // Holds the level after the one played: winning level 4 stores 5.
      save->state.packSevenlevelUnlockedTill = CurrentLevel::instance->currentLevel + 1;
      save->UpdateStats();
    }
  }

  UnlockLevelsNextLevel();
  if (CoinController::coinCount >= kGoldForAward) gold500Comp = true;
  engine().setTimeScale(0);
}

template <class Traits>
void LevelGoal<Traits>::SelectNlevel() {
  Selectlevel(levelToLoad);
}

template <class Traits>
void LevelGoal<Traits>::Selectlevel(std::string level) {
  // The win left the time scale at 0, so it is restored before the load. A level of "1.4" loads
  // the scene "Level1.4".
  engine().setTimeScale(kNormalTimeScale);
  engine().loadSceneAsync("Level" + level);
}

template <class Traits>
void LevelGoal<Traits>::RestartGame() {
  engine().setTimeScale(kNormalTimeScale);
  engine().loadScene(engine().activeScene().buildIndex());
}

template <class Traits>
void LevelGoal<Traits>::HomeGame() {
  engine().setTimeScale(kNormalTimeScale);
  engine().loadScene(SceneNames::mainMenu);
}

template <class Traits>
void LevelGoal<Traits>::nextsateglevel() {
  engine().loadScene(SceneNames::nextStage);
}

template <class Traits>
void LevelGoal<Traits>::UnlockLevelsNextLevel() {
  // Winning "Level1.4" returns slot 1, 4, so worldIndex becomes 1 and levelIndex 5, the level just
  // unlocked. Without a successor both fields keep their old values.
  if (auto slot = GoalProgress::unlockNextLevel(prefs(), currentLevel)) {
    worldIndex = slot->world;
    levelIndex = slot->level + 1;
  }
}

template <class Traits>
void LevelGoal<Traits>::UnlockLevels(int stars) {
  if (auto slot = GoalProgress::unlockLevels(prefs(), currentLevel, stars)) {
    worldIndex = slot->world;
    levelIndex = slot->level + 1;
  }
}

// The header declares these two extern and the member bodies exist only here, so another traits
// type needs its own line.
template class LevelGoal<GoalTraits>;
template class LevelGoal<GoalKidTraits>;
// Put back to empty, not to a copy: a template's static may be made after this.
const engine::PerEngine kGoalInstanceReset(LevelGoal<GoalTraits>::instance, {});
const engine::PerEngine kGoalKidInstanceReset(LevelGoal<GoalKidTraits>::instance, {});

namespace {

// Both types share this table; only the registered name comes from the traits.
template <class G>
engine::Registration<G> registerGoal() {
  return engine::Registration<G>(G::Traits::name, [](auto& t) {
    t.field("Levelup", &G::Levelup)
        .field("bling", &G::bling)
        .field("DoorCloes", &G::DoorCloes)
        .field("DoorOpen", &G::DoorOpen)
        .field("timerText", &G::timerText)
        .field("levelToLoad", &G::levelToLoad)
        .field("gold500Comp", &G::gold500Comp)
        .op("SelectNlevel", &G::SelectNlevel)
        .op("Selectlevel", &G::Selectlevel)
        .op("RestartGame", &G::RestartGame)
        .op("HomeGame", &G::HomeGame)
        .op("nextsateglevel", &G::nextsateglevel)
        .op("UnlockLevelsNextLevel", &G::UnlockLevelsNextLevel)
        .op("UnlockLevels", &G::UnlockLevels);
  });
}

engine::Registration<Goal> regGoal = registerGoal<Goal>();
engine::Registration<GoalKid> regGoalKid = registerGoal<GoalKid>();

}  // namespace
