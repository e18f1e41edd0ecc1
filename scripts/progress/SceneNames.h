// The scenes that the game's code loads by a fixed name, in one table (the
// level scenes built from numbers are in ProgressKeys). --check-content checks
// them against content/build.json; one that is not built yet is told once when
// the game starts, and pressing what loads it does nothing.
#pragma once

struct SceneNames {
  static constexpr const char* mainMenu = "MainMenu";
  static constexpr const char* worldMap = "World";
  static constexpr const char* world1 = "World1";
  static constexpr const char* nextStage = "Level1.11";
};
