// The main kit's table: the sword hero `Controls`, his level manager
// `LevelManager`, and how his level ends (the game-over page at once, no death
// animation).
#pragma once

#include "flow/LevelManager.h"

class Controls;

struct MainKit {
  using Hero = Controls;
  static constexpr const char* managerName = "LevelManager";
  static constexpr float waitToRespawn = 0;
  static constexpr bool heroFoundAtCreation = false;
  static constexpr bool writesCoinTextAtStart = true;
  static constexpr bool writesLivesText = true;
  static constexpr float gameOverDelay = -1;
  static void lifeLost(Hero&) {}
};

using LevelManager = LevelManagerOf<MainKit>;
extern template class LevelManagerOf<MainKit>;
