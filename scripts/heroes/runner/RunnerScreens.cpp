/*
 * Connects the runner's events to what the player sees, and runs the timed level. The jump input
 * raises game start, and the text and particle managers each answer it, and later game over,
 * through subscriptions taken in onStart and dropped in onDestroy. The timed run stands apart from
 * those events: its clock adds up frame times until the hero touches the goal, and the total
 * decides the stars, the unlocking and the way onward.
 */
#include "heroes/runner/RunnerScreens.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "flow/GoalProgress.h"

engine::Handle<GUIManager> GUIManager::instance;

namespace {

// Seconds below which a timed run earns three, two and one star.
constexpr float kThreeStars = 5;
constexpr float kTwoStars = 10;
constexpr float kOneStar = 15;
constexpr float kSteerSpeed = 10;

void showText(const engine::Handle<engine::Text>& t, bool on) {
  if (t) t->setEnabled(on);
}

// Switches only the Image component; the object itself stays active.
void showImage(const engine::Handle<engine::Object>& o, bool on) {
  if (!o) return;
  if (auto* image = o->getComponent<engine::Image>()) image->setEnabled(on);
}

// The run's clock to the hundredth: seven flickering digits cannot be read
// while the hero runs, and the stars are told apart by whole seconds.
std::string hundredths(float seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", seconds);
  return buf;
}

engine::Registration<GUIManager> guiRegistration("GUIManager", [](auto& t) {
  t.field("boostsText", &GUIManager::boostsText)
      .field("distanceText", &GUIManager::distanceText)
      .field("gameOverText", &GUIManager::gameOverText)
      .field("instructionsText", &GUIManager::instructionsText)
      .field("runnerText", &GUIManager::runnerText)
      .op("GameStart", &GUIManager::GameStart)
      .op("GameOver", &GUIManager::GameOver);
});
engine::Registration<ParticleSystemManager> particlesRegistration("ParticleSystemManager", [](auto& t) {
  t.field("particleSystems", &ParticleSystemManager::particleSystems)
      .op("GameStart", &ParticleSystemManager::GameStart)
      .op("GameOver", &ParticleSystemManager::GameOver);
});
engine::Registration<PlayerMovement> movementRegistration("PlayerMovement", [](auto& t) {
  t.field("timerText", &PlayerMovement::timerText)
      .op("OnClickButton", &PlayerMovement::OnClickButton)
      .op("UnlockLevels", &PlayerMovement::UnlockLevels);
});

}  // namespace

void GUIManager::onStart() {
  instance = this;
  // The listener captures this, so the subscription must not outlive the component; onDestroy
  // drops it.
  onGameStart_ = {GameEventManager::GameStart, [this] { GameStart(); }};
  onGameOver_ = {GameEventManager::GameOver, [this] { GameOver(); }};
  showText(gameOverText, false);
}

void GUIManager::onDestroy() {
  onGameStart_.reset();
  onGameOver_.reset();
}

void GUIManager::onUpdate() {
  auto* input = engine().subsystem<engine::Input>();
  if (input && input->buttonDown("Jump")) GameEventManager::TriggerGameStart();
}

void GUIManager::GameStart() {
  showText(gameOverText, false);
  showText(instructionsText, false);
  showText(runnerText, false);
  // Only the component is disabled. Its subscriptions stay, which is how the game-over event can
  // still reach it and enable it again.
  setEnabled(false);
}

void GUIManager::GameOver() {
  showText(gameOverText, true);
  showText(instructionsText, true);
  setEnabled(true);
}

void GUIManager::SetBoosts(int boosts) {
  if (instance && instance->boostsText) instance->boostsText->setText(std::to_string(boosts));
}

void GUIManager::SetDistance(float distance) {
  char buf[32];
  // Rounds to a whole number, so 12.6 is shown as 13.
  std::snprintf(buf, sizeof buf, "%.0f", distance);
  if (instance && instance->distanceText) instance->distanceText->setText(buf);
}

void ParticleSystemManager::onStart() {
  onGameStart_ = {GameEventManager::GameStart, [this] { GameStart(); }};
  onGameOver_ = {GameEventManager::GameOver, [this] { GameOver(); }};
  // Called directly, not through the event, so these systems start without emission and no other
  // listener is told.
  GameOver();
}

void ParticleSystemManager::onDestroy() {
  onGameStart_.reset();
  onGameOver_.reset();
}

void ParticleSystemManager::GameOver() {
  for (auto& p : particleSystems)
    if (p) p->setEmissionEnabled(false);
}

void ParticleSystemManager::GameStart() {
  for (auto& p : particleSystems) {
    if (!p) continue;
    // Game over only stops the emission, so particles left from the last run are removed here
    // before new ones start.
    p->clear();
    p->setEmissionEnabled(true);
  }
}

void PlayerMovement::onStart() {
  isLevelComplete = false;
  star1 = engine().find("star1");
  star2 = engine().find("star2");
  star3 = engine().find("star3");
  buttonNext = engine().find("Next");
  showImage(star1, false);
  showImage(star2, false);
  showImage(star3, false);
  if (buttonNext) buttonNext->setActive(false);
  // The scene's name is what UnlockLevels later passes on to identify the finished level.
  currentLevel = engine().activeScene().name();
}

void PlayerMovement::onUpdate() {
  // Finishing freezes both the clock and the steering, so a second touch of the goal grades the
  // same time again.
  if (isLevelComplete) return;
  totalTime += time().deltaTime;
  if (timerText) timerText->setText("TIME: " + hundredths(totalTime));
  auto* input = engine().subsystem<engine::Input>();
  float h = input ? input->axis("Horizontal") : 0.0f;
  // Scaled by the frame time to be independent of frame rate: a full axis for 0.02 s moves him 1 *
  // 0.02 * 10 = 0.2 units.
  transform().translate({h * time().deltaTime * kSteerSpeed, 0, 0});
}

void PlayerMovement::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.object || contact.object->name() != "Goal") return;
  isLevelComplete = true;
  stars_ = 0;
  // The limits are strict and compare the unrounded clock: 4.996 s earns three stars though the
  // text reads 5.00, while exactly 5 earns two. Each grade turns on just its own image.
  if (totalTime < kThreeStars) {
    stars_ = 3;
    showImage(star3, true);
  } else if (totalTime < kTwoStars) {
    stars_ = 2;
    showImage(star2, true);
  } else if (totalTime < kOneStar) {
    stars_ = 1;
    showImage(star1, true);
  }
  // A run of 15 s or more earns no star and unlocks nothing, yet the Next button still appears.
  if (stars_ > 0) UnlockLevels(stars_);
  if (buttonNext) buttonNext->setActive(true);
}

void PlayerMovement::OnClickButton() { engine().loadScene("World"); }

void PlayerMovement::UnlockLevels(int stars) {
  // An empty result leaves both indices as they were. Otherwise levelIndex is one above the slot's
  // level, so a level of 2 gives 3.
  if (auto slot = GoalProgress::unlockLevels(prefs(), currentLevel, stars)) {
    worldIndex = slot->world;
    levelIndex = slot->level + 1;
  }
}
