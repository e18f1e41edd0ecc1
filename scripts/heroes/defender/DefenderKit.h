// The two-sided defender's table: his hero `Controls3`, his level manager
// `LevelManager3`, how his level ends (the "hit2" fall, the game-over page
// 0.9 s later) and the animation names his skeleton must hold.
#pragma once

#include "flow/LevelManager.h"

class Controls3;

struct DefenderKit {
  using Hero = Controls3;
  static constexpr const char* managerName = "LevelManager3";
  static constexpr float waitToRespawn = 2;
  static constexpr bool heroFoundAtCreation = true;
  static constexpr bool writesCoinTextAtStart = true;
  static constexpr bool writesLivesText = true;
  static constexpr float gameOverDelay = 0.9f;
  static void lifeLost(Hero&);

  // The names on the defender's skeleton ("defender").
  struct Animations {
    static constexpr const char* idle = "ideal 1";
    static constexpr const char* hit = "hit";
    static constexpr const char* fall = "hit2";
    // Strike 1 guards the right side with the "left attack" swing, strike 2
    // the left side with "right attack": the names follow the sword arm.
    static constexpr const char* strike1 = "left attack";
    static constexpr const char* strike2 = "right attack";
    static constexpr const char* power = "power attack";
  };
};

using LevelManager3 = LevelManagerOf<DefenderKit>;
extern template class LevelManagerOf<DefenderKit>;
