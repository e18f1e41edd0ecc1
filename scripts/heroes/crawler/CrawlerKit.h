// The crawling kit's table: the crawler `Controls1`, his level manager
// `LevelManager1` (the level's life lost plays "dead" and the game-over page
// follows 0.9 s later), his trap `Trap_objcet` and goal `Goal2`, and the
// animation names his skeleton must hold.
#pragma once

#include "actors/KitTrap.h"
#include "flow/KitGoal.h"
#include "flow/LevelManager.h"

class Controls1;

struct CrawlerKit {
  using Hero = Controls1;
  static constexpr const char* managerName = "LevelManager1";
  static constexpr float waitToRespawn = 2;
  static constexpr bool heroFoundAtCreation = true;
  static constexpr bool writesCoinTextAtStart = true;
  static constexpr bool writesLivesText = true;
  static constexpr float gameOverDelay = 0.9f;
  static void lifeLost(Hero&);

  static constexpr const char* trapName = "Trap_objcet";
  static void trapHit();

  static constexpr const char* goalName = "Goal2";
  static constexpr bool goalFindsHeroAtCreation = false;
  static constexpr bool goalShowsInterstitials = true;
  static void goalReached(Hero&);

  // The names on the crawler's skeleton ("crawler").
  struct Animations {
    static constexpr const char* crawl = "crawl";
    static constexpr const char* right = "right crawl";
    static constexpr const char* left = "left crawl";
    static constexpr const char* hit = "hit";
    static constexpr const char* dead = "dead";
  };
};

using LevelManager1 = LevelManagerOf<CrawlerKit>;
using Trap_objcet = KitTrapOf<CrawlerKit>;
using Goal2 = KitGoalOf<CrawlerKit>;
extern template class LevelManagerOf<CrawlerKit>;
extern template class KitGoalOf<CrawlerKit>;
