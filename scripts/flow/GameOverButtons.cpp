/*
 * Both buttons reset the time scale before loading, because the game-over page leaves it at 0.
 */
#include "flow/GameOverButtons.h"

#include "engine/core/engine.h"

namespace gameover {

void home(engine::Engine& e) {
  e.setTimeScale(kNormalTimeScale);
  e.loadScene("MainMenu");
}

void restart(engine::Engine& e) {
  e.setTimeScale(kNormalTimeScale);
  e.loadScene(e.activeScene().buildIndex());
}

}  // namespace gameover
