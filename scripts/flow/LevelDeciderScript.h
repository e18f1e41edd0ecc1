// Button handlers of the win and lose screens of the flat level series
// ("Level<N>Final"): a win opens the next level of the series, whichever way
// the player leaves the screen; every handler then loads the scene it names.
#pragma once

#include <string>

#include "engine/core/component.h"

class LevelDeciderScript : public engine::Component {
public:
  // Opens the level `level` names (Level2Final .. Level30Final), then loads it.
  void WinScreenNextLevel(std::string level);
  // Opens the level after the one being played (from Level1Final .. Level29Final), then loads `level`.
  void WinScreenMainMenu(std::string level);
  void WinScreenRetry(std::string level);
  void LooseScreenRetry(std::string level);
  void LooseScreenMainMenu(std::string level);

  // The number N of a scene named "Level<N>Final" (N plain decimal, 1..30), else 0.
  static int flatLevelNumber(const std::string& scene);
  bool loadStarted() const { return loadStarted_; }

private:
  void unlock(int n);
  void load(const std::string& level);
  // A page's buttons load once: a second press while the scene is being
  // switched would write its unlocks again and queue a second load.
  bool loadStarted_ = false;
};
