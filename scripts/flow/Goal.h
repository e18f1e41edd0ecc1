// The goal of the main kit's levels: times the run, and when the hero reaches
// it stops him, awards stars, unlocks the next level, records the pack-seven
// progress, shows the win page with one interstitial and freezes the game.
// The win page's buttons call its operations.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AnimatorComponent;
class AudioSource;
class Text;
}  // namespace engine

class Controls;

class Goal : public engine::Component {
public:
  static engine::Handle<Goal> instance;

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

  engine::Handle<Controls> player;
  engine::Handle<engine::Object> star1;
  engine::Handle<engine::Object> star2;
  engine::Handle<engine::Object> star3;
  bool isLevelComplete = false;
  bool isAdShown = false;
};
