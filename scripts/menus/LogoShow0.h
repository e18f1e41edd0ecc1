// The studio splash, the first thing the player sees: after 6 s of game time it hands over to the title splash.
// A key, click or touch goes on at once.
#pragma once

#include "engine/core/component.h"

class LogoShow0 : public engine::Component {
public:
  void onStart() override;
  void onUpdate() override;
  void onDisable() override;

private:
  engine::Routine showLogo();
  void goOn();
  bool leaving_ = false;
};
