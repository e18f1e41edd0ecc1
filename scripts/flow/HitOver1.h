// Ends the level when an object tagged "HitOver" touches it: 0.6 s later the
// game-over page comes up and the game freezes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

class HitOver1 : public engine::Component {
public:
  engine::Handle<engine::Object> gameOverScreen;

  void onDisable() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

  void GameOverHome();
  void GameOverRestart();

private:
  engine::Routine gameOver();
};
