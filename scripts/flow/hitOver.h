// A deadly obstacle: when the hero touches it the camera shakes and, 0.13 s
// later, the game-over page comes up and the game freezes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

class hitOver : public engine::Component {
public:
  static engine::Handle<hitOver> instance;
  engine::Handle<engine::Object> gameOverScreen;

  void onStart() override;
  void onDisable() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

  void GameOverHome();
  void GameOverRestart();

private:
  engine::Routine gameOver();
};
