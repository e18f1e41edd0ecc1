// Owner of a game-over page and its two buttons: the page starts hidden.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

class MenuManager : public engine::Component {
public:
  engine::Handle<engine::Object> gameOverScreen;

  void onStart() override;
  void onDisable() override;

  void GameOverHome();
  void GameOverRestart();
};
