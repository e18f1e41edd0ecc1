// The hero's flash while hurt: after a hit his skeleton blinks between a pale
// red and his own colours for `duration` seconds of game time (standing still
// while the game is paused), so a player sees every hit land.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class HurtFlash : public engine::Component {
public:
  float duration = 0.9f;
  float interval = 0.08f;  // seconds per blink

  // Starts (or starts again) the flash.
  void flash();
  bool flashing() const { return left_ > 0; }
  // True while the blink shows the hurt colour.
  bool tinted() const { return tinted_; }

  void onUpdate() override;
  void onDisable() override;

private:
  void tint(bool on);
  float left_ = 0;
  bool tinted_ = false;
  engine::Color own_ = engine::Color::white();
};
