/*
 * Hides the game-over page when the scene starts, even if it was saved as visible, and hands both
 * button presses to the shared gameover functions, so what home and restart do is decided there.
 */
#include "flow/MenuManager.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "flow/GameOverButtons.h"

namespace {

engine::Registration<MenuManager> registration("MenuManager", [](auto& t) {
  t.field("gameOverScreen", &MenuManager::gameOverScreen)
      .op("GameOverHome", &MenuManager::GameOverHome)
      .op("GameOverRestart", &MenuManager::GameOverRestart);
});

}  // namespace

void MenuManager::onStart() {
  if (gameOverScreen) gameOverScreen->setActive(false);
}

void MenuManager::onDisable() { stopAllRoutines(); }

void MenuManager::GameOverHome() { gameover::home(engine()); }
void MenuManager::GameOverRestart() { gameover::restart(engine()); }
