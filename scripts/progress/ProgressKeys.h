// The names of the preference keys and level scenes that the game's progress
// is kept under. Every component builds its keys here, so the scheme is fixed
// in one place.
#pragma once

#include <string>

struct ProgressKeys {
  static constexpr const char* sound = "SoundBoolean";
  static constexpr const char* music = "MusicBoolean";
  static constexpr const char* currentLevel = "currentlevel";
  static constexpr const char* totalCoins = "totalcoins";
  static constexpr const char* score = "score";
  static constexpr const char* selectedChar = "SelectedChar";
  static constexpr const char* goldCount = "Gold Count";
  static constexpr const char* bulletCount = "Bullet Count";
  static constexpr const char* saveRecord = "system";
  // Where a stored save record that cannot be read is kept for a maintainer.
  static constexpr const char* unreadableSaveRecord = "system.unreadable";

  // "level1:5": 1 when world 1 level 5 is open on the world map, 0 while locked.
  static std::string levelLock(int world, int level) {
    return "level" + std::to_string(world) + ":" + std::to_string(level);
  }
  // "level1.5": 1 once a starred win opened world 1 level 5.
  static std::string levelOpened(int world, int level) {
    return "level" + std::to_string(world) + "." + std::to_string(level);
  }
  // "level1:5stars": the best star count of world 1 level 5.
  static std::string levelStars(int world, int level) { return levelLock(world, level) + "stars"; }
  // "level12": 1 when level 12 of the flat series is open.
  static std::string flatLevel(int n) { return "level" + std::to_string(n); }

  // "Level1.5": the scene of world 1 level 5.
  static std::string levelScene(int world, int level) {
    return "Level" + std::to_string(world) + "." + std::to_string(level);
  }
  // "Level12Final": the scene of level 12 of the flat series.
  static std::string flatLevelScene(int n) { return "Level" + std::to_string(n) + "Final"; }
};
