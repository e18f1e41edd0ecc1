// The main kit's table: the sword hero `Controls`, his level manager
// `LevelManager`, how his level ends (the game-over page at once, no death
// animation) and the animation names his skeleton must hold.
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

  // The names on the hero's skeleton ("raje").
  struct Animations {
    static constexpr const char* run = "Raje Run";
    static constexpr const char* hit = "Raje Hit";
    static constexpr const char* jump = "Raje Jump2";
    static constexpr const char* sword = "Raje Attack 1";
    static constexpr const char* ranged = "Raje Attack2";
    static constexpr const char* block = "Raje Block";
    static constexpr const char* duck = "Raje Duck";
  };
};

using LevelManager = LevelManagerOf<MainKit>;
extern template class LevelManagerOf<MainKit>;
