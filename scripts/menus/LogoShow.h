// The game's title splash: after 4 s of game time it hands over to the main menu.
// A key, click or touch goes on at once.
#pragma once

#include "engine/core/component.h"

class LogoShow : public engine::Component {
public:
  void onStart() override;
  void onUpdate() override;
  void onDisable() override;

private:
  engine::Routine showLogo();
  void goOn();
  bool leaving_ = false;
};
