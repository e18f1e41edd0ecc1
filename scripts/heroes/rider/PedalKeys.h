// Works the pedals from the keyboard and a gamepad: Right / D, the stick or
// the right trigger hold the gas; Left / A, the stick or the left trigger the
// brake. Only a change of what is held presses or lets go, so the on-screen
// pedals keep working by touch.
#pragma once

#include "engine/core/component.h"

class PedalKeys : public engine::Component {
public:
  void onUpdate() override;

private:
  bool gasHeld_ = false;
  bool brakeHeld_ = false;
};
