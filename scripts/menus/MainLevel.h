// A screen whose back key leaves the game at once and whose back button
// returns to the main menu with a click.
#pragma once

#include "engine/core/component.h"

class MainLevel : public engine::Component {
public:
  void onUpdate() override;
  void BackLevel();
};
