// The climbing kit's table: the climber `Controls2`, his level manager
// `LevelManager2` (leaves the coin and lives texts as the scene has them; the
// life lost plays "kelv fall" and the game-over page follows 0.9 s later),
// his trap `Trap_objcet1`, goal `Goal3` and crystal `Crystals2`, and the
// animation names his skeleton must hold.
#pragma once

#include "actors/Crystals.h"
#include "actors/KitTrap.h"
#include "flow/KitGoal.h"
#include "flow/LevelManager.h"

class Controls2;

struct ClimberKit {
  using Hero = Controls2;
  static constexpr const char* managerName = "LevelManager2";
  static constexpr float waitToRespawn = 2;
  static constexpr bool heroFoundAtCreation = true;
  static constexpr bool writesCoinTextAtStart = false;
  static constexpr bool writesLivesText = false;
  static constexpr float gameOverDelay = 0.9f;
  static void lifeLost(Hero&);

  static constexpr const char* trapName = "Trap_objcet1";
  static void trapHit();

  static constexpr const char* goalName = "Goal3";
  static constexpr bool goalFindsHeroAtCreation = true;
  static constexpr bool goalShowsInterstitials = false;
  static void goalReached(Hero&);

  // The names on the climber's skeleton ("climber").
  struct Animations {
    static constexpr const char* climb = "kelv climb";
    static constexpr const char* leap = "kelv jump";
    static constexpr const char* hit = "kelv hit";
    static constexpr const char* fall = "kelv fall";
    static constexpr const char* win = "kelv win";
  };
};

struct ClimberCrystal {
  using Hero = Controls2;
  static constexpr const char* name = "Crystals2";
};

using LevelManager2 = LevelManagerOf<ClimberKit>;
using Trap_objcet1 = KitTrapOf<ClimberKit>;
using Goal3 = KitGoalOf<ClimberKit>;
using Crystals2 = CrystalsOf<ClimberCrystal>;
extern template class LevelManagerOf<ClimberKit>;
extern template class KitGoalOf<ClimberKit>;
extern template class CrystalsOf<ClimberCrystal>;
