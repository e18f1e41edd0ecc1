/*
 * Turns a touch by the player into a camera shake followed by the game-over page. The trigger
 * handler only starts the routine, which waits and then shows the page and stops time; the buttons
 * go to the shared gameover functions.
 */
#include "flow/hitOver.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "flow/GameOverButtons.h"
#include "presentation/CameraShakenew.h"

namespace {

constexpr double kPageDelay = 0.13;

engine::Registration<hitOver> registration("hitOver", [](auto& t) {
  t.field("gameOverScreen", &hitOver::gameOverScreen)
      .op("GameOverHome", &hitOver::GameOverHome)
      .op("GameOverRestart", &hitOver::GameOverRestart);
});

}  // namespace

engine::Handle<hitOver> hitOver::instance;

void hitOver::onStart() {
  // With several obstacles in a scene, the one started last is the instance.
  instance = this;
  if (gameOverScreen) gameOverScreen->setActive(false);
}

void hitOver::onDisable() { stopAllRoutines(); }

void hitOver::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.object || !contact.object->compareTag("Player")) return;
  if (engine::Object* cam = engine().findWithTag("MainCamera"))
    if (auto* shake = cam->getComponent<CameraShakenew>()) shake->DoShake();
  startRoutine(gameOver(), "gameOver");
}

engine::Routine hitOver::gameOver() {
  // Time is stopped only after this wait, so the shake has a moment of running game.
  co_await engine::wait(kPageDelay);
  if (gameOverScreen) gameOverScreen->setActive(true);
  engine().setTimeScale(0);
}

void hitOver::GameOverHome() { gameover::home(engine()); }
void hitOver::GameOverRestart() { gameover::restart(engine()); }
