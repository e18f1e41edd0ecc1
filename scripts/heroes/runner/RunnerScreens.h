// What the runner's two events switch: the on-screen texts (`GUIManager`,
// which also starts a run on "Jump") and the particle effects
// (`ParticleSystemManager`); and the timed run (`PlayerMovement`), whose clock
// grades the way to the goal with one to three stars.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "heroes/runner/GameEventManager.h"

namespace engine {
class Object;
class ParticleSystem;
class Text;
}  // namespace engine

class GUIManager : public engine::Component {
public:
  engine::Handle<engine::Text> boostsText;
  engine::Handle<engine::Text> distanceText;
  engine::Handle<engine::Text> gameOverText;
  engine::Handle<engine::Text> instructionsText;
  engine::Handle<engine::Text> runnerText;

  void GameStart();
  void GameOver();
  static void SetBoosts(int boosts);
  static void SetDistance(float distance);

  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

  static engine::Handle<GUIManager> instance;

private:
  GameEventManager::Subscription onGameStart_;
  GameEventManager::Subscription onGameOver_;
};

class ParticleSystemManager : public engine::Component {
public:
  std::vector<engine::Handle<engine::ParticleSystem>> particleSystems;

  void GameStart();
  void GameOver();

  void onStart() override;
  void onDestroy() override;

private:
  GameEventManager::Subscription onGameStart_;
  GameEventManager::Subscription onGameOver_;
};

class PlayerMovement : public engine::Component {
public:
  engine::Handle<engine::Text> timerText;

  void OnClickButton();
  void UnlockLevels(int stars);

  void onStart() override;
  void onUpdate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

  bool levelComplete() const { return isLevelComplete; }
  float elapsed() const { return totalTime; }
  int starsEarned() const { return stars_; }

protected:
  std::string currentLevel;
  int32_t worldIndex = 0;
  int32_t levelIndex = 0;
  float totalTime = 0;

private:
  friend struct PlayerMovementAccess;  // tests set the clock through it
  engine::Handle<engine::Object> star1;
  engine::Handle<engine::Object> star2;
  engine::Handle<engine::Object> star3;
  engine::Handle<engine::Object> buttonNext;
  bool isLevelComplete = false;
  int stars_ = 0;
};
