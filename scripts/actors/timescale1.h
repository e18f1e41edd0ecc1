// Puts a level at the game's normal speed when it starts, whatever the page
// that loaded it left the time scale at.
#pragma once

#include "engine/core/component.h"

class timescale1 : public engine::Component {
public:
  static constexpr float normalTimeScale = 1.09f;

  void onCreate() override;
};
