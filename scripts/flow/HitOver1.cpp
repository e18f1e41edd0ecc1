/*
 * Turns a touch into a delayed game over: the trigger starts a routine that waits, shows the page
 * and then sets the time scale to 0. The page's buttons go through gameover, which undoes the
 * freeze before loading.
 */
#include "flow/HitOver1.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "flow/GameOverButtons.h"

namespace {

constexpr double kPageDelay = 0.6;

engine::Registration<HitOver1> registration("HitOver1", [](auto& t) {
  t.field("gameOverScreen", &HitOver1::gameOverScreen)
      .op("GameOverHome", &HitOver1::GameOverHome)
      .op("GameOverRestart", &HitOver1::GameOverRestart);
});

}  // namespace

// Being disabled during the wait cancels the page and the freeze.
void HitOver1::onDisable() { stopAllRoutines(); }

void HitOver1::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.object || !contact.object->compareTag("HitOver")) return;
  startRoutine(gameOver(), "gameOver");
}

engine::Routine HitOver1::gameOver() {
  co_await engine::wait(kPageDelay);
  if (gameOverScreen) gameOverScreen->setActive(true);
  engine().setTimeScale(0);
}

void HitOver1::GameOverHome() { gameover::home(engine()); }
void HitOver1::GameOverRestart() { gameover::restart(engine()); }
