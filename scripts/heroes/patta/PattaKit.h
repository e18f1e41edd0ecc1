// The patta warrior's table: his hero `Controls5`, his level manager
// `LevelManager4`, how his level ends (the hit, the game-over page 0.2 s
// later) and the animation names his skeleton must hold.
#pragma once

#include "actors/Crystals.h"
#include "flow/LevelManager.h"

class Controls5;

struct PattaKit {
  using Hero = Controls5;
  static constexpr const char* managerName = "LevelManager4";
  static constexpr float waitToRespawn = 2;
  static constexpr bool heroFoundAtCreation = true;
  static constexpr bool writesCoinTextAtStart = true;
  static constexpr bool writesLivesText = true;
  static constexpr float gameOverDelay = 0.2f;
  static void lifeLost(Hero&);

  // The names on the patta warrior's skeleton ("patta").
  struct Animations {
    static constexpr const char* stand = "Vil patta stand";
    static constexpr const char* hit = "Vil patta hit";
    static constexpr const char* attack = "Vil patta attack";
    static constexpr const char* jump = "Vil patta jump2";
    static constexpr const char* run = "Vil patta run";
  };
};

// The crystal the patta warrior collects.
struct PattaCrystal {
  using Hero = Controls5;
  static constexpr const char* name = "CrystalsMavla";
};

using LevelManager4 = LevelManagerOf<PattaKit>;
using CrystalsMavla = CrystalsOf<PattaCrystal>;
extern template class LevelManagerOf<PattaKit>;
extern template class CrystalsOf<PattaCrystal>;
