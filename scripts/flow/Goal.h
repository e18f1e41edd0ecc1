// The level goals: they time the run, and when the hero reaches one it stops
// him, awards stars, unlocks the next level, shows the win page with an
// interstitial and freezes the game. The win page's buttons call their
// operations. Goal is the main kit's; GoalKid, the kid levels', asks for an
// interstitial whenever anything enters, shows the ad before the win page and
// leaves the pack-seven progress alone. One class template over a traits
// table; each member is a type of its own in the registry.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "flow/LevelSeam.h"

namespace engine {
class AnimatorComponent;
class AudioSource;
class Text;
}  // namespace engine

// Each member of the family: its registered name and the win steps that set
// it apart.
struct GoalTraits {
  static constexpr const char* name = "Goal";
  static constexpr bool interstitialOnEveryEntry = false;
  static constexpr bool adBeforeWinPage = false;
  static constexpr bool recordsPackSeven = true;
};
struct GoalKidTraits {
  static constexpr const char* name = "GoalKid";
  static constexpr bool interstitialOnEveryEntry = true;
  static constexpr bool adBeforeWinPage = true;
  static constexpr bool recordsPackSeven = false;
};

template <class TraitsT>
class LevelGoal : public engine::Component {
public:
  using Traits = TraitsT;

  static engine::Handle<LevelGoal> instance;

  engine::Handle<engine::Object> Levelup;
  engine::Handle<engine::AudioSource> bling;
  engine::Handle<engine::Object> DoorCloes;
  engine::Handle<engine::Object> DoorOpen;
  engine::Handle<engine::Text> timerText;
  std::string levelToLoad;
  bool gold500Comp = false;

  void onStart() override;
  void onUpdate() override;
  void onDisable() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

  void SelectNlevel();
  void Selectlevel(std::string level);
  void RestartGame();
  void HomeGame();
  void nextsateglevel();
  void UnlockLevelsNextLevel();
  void UnlockLevels(int stars);

  bool levelComplete() const { return isLevelComplete; }
  float elapsed() const { return totalTime; }

protected:
  engine::Handle<engine::AnimatorComponent> obsanim;
  std::string currentLevel;
  int32_t worldIndex = 0;
  int32_t levelIndex = 0;
  float totalTime = 0;

private:
  friend struct GoalAccess;  // tests set the clock through it

  void showWinPage();

  Link<LevelHero> player;
  engine::Handle<engine::Object> star1;
  engine::Handle<engine::Object> star2;
  engine::Handle<engine::Object> star3;
  bool isLevelComplete = false;
  bool isAdShown = false;
};

using Goal = LevelGoal<GoalTraits>;
using GoalKid = LevelGoal<GoalKidTraits>;

extern template class LevelGoal<GoalTraits>;
extern template class LevelGoal<GoalKidTraits>;
