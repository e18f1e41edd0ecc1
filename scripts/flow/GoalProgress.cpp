/*
 * Turns a finished run into stars, timer text and saved unlock keys. The three writing functions
 * first resolve the scene name through levelWithSuccessor; a name it does not match writes nothing
 * and returns an empty result.
 */
#include "flow/GoalProgress.h"

#include <cstdio>

#include "engine/core/prefs.h"
#include "progress/LockLevel.h"
#include "progress/ProgressKeys.h"

namespace GoalProgress {

int starsFor(float totalTime) {
  // The limits are exclusive: exactly 65 seconds earns 2 stars, and exactly 85 earns none.
  if (totalTime < 65) return 3;
  if (totalTime < 70) return 2;
  if (totalTime < 85) return 1;
  return 0;
}

std::string timerText(float totalTime) {
  // The cast drops the fraction, and minutes do not roll over into hours: 3600 seconds gives
  // "60:00".
  const long long s = static_cast<long long>(totalTime);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", s / 60, s % 60);
  return buf;
}

std::optional<LevelSlot> levelWithSuccessor(const std::string& sceneName) {
  // Levels stop one short of the count because a world's last level has no successor.
  for (int32_t w = 1; w <= LockLevel::worlds; ++w)
    for (int32_t l = 1; l < LockLevel::levels; ++l)
      if (sceneName == ProgressKeys::levelScene(w, l)) return LevelSlot{w, l};
  return std::nullopt;
}

std::optional<LevelSlot> unlockNextLevel(engine::Prefs& prefs, const std::string& sceneName) {
  auto slot = levelWithSuccessor(sceneName);
  if (slot) prefs.setInt(ProgressKeys::levelLock(slot->world, slot->level + 1), 1);
  return slot;
}

std::optional<LevelSlot> unlockLevels(engine::Prefs& prefs, const std::string& sceneName, int32_t stars) {
  auto slot = levelWithSuccessor(sceneName);
  if (!slot) return slot;
  prefs.setInt(ProgressKeys::levelOpened(slot->world, slot->level + 1), 1);
  const std::string best = ProgressKeys::levelStars(slot->world, slot->level);
  // A replay cannot lower the record: with 2 stored, 1 star changes nothing and 3 replaces it.
  if (prefs.getInt(best) < stars) prefs.setInt(best, stars);
  return slot;
}

std::optional<LevelSlot> openNextLevel(engine::Prefs& prefs, const std::string& sceneName) {
  auto slot = levelWithSuccessor(sceneName);
  if (slot) prefs.setInt(ProgressKeys::levelOpened(slot->world, slot->level + 1), 1);
  return slot;
}

}  // namespace GoalProgress
