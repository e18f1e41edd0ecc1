// What the goals share: the stars for a time, the timer's text and the
// unlock keys that a win writes for the main world's levels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Prefs;
}

namespace GoalProgress {

struct LevelSlot {
  int32_t world = 0;
  int32_t level = 0;
};

// Stars for a win after `totalTime` seconds: 3 below 65, 2 below 70, 1 below 85, else 0.
int starsFor(float totalTime);

// Whole seconds as minutes and seconds, each at least two digits: 65.4 -> "01:05".
std::string timerText(float totalTime);

// The world and level of a scene "Level<w>.<l>" whose win opens a successor
// (w up to LockLevel::worlds, l below LockLevel::levels); nothing for any other name.
std::optional<LevelSlot> levelWithSuccessor(const std::string& sceneName);

// Writes "level<w>:<l+1>" = 1 (the world map's lock) for the level after `sceneName`.
std::optional<LevelSlot> unlockNextLevel(engine::Prefs& prefs, const std::string& sceneName);

// Writes "level<w>.<l+1>" = 1 and raises "level<w>:<l>stars" to `stars` if that is better.
std::optional<LevelSlot> unlockLevels(engine::Prefs& prefs, const std::string& sceneName, int32_t stars);

// Writes "level<w>.<l+1>" = 1 only.
std::optional<LevelSlot> openNextLevel(engine::Prefs& prefs, const std::string& sceneName);

}  // namespace GoalProgress
