/*
 * Gives levels that have no lock flag yet a flag of 0 when the component starts.
 */
#include "progress/LockLevel.h"

#include "engine/core/per_engine.h"
#include "engine/core/prefs.h"
#include "engine/core/registry.h"
#include "progress/ProgressKeys.h"

int32_t LockLevel::worlds = 1;
const engine::PerEngine kLockLevelWorldsReset(LockLevel::worlds);
int32_t LockLevel::levels = 10;
const engine::PerEngine kLockLevelLevelsReset(LockLevel::levels);

namespace {
engine::Registration<LockLevel> registration("LockLevel", [](auto&) {});
}  // namespace

void LockLevel::onStart() { LockLevels(); }

void LockLevel::LockLevels() {
  engine::Prefs& p = prefs();
  for (worldIndex = 1; worldIndex <= worlds; ++worldIndex) {
    // With the defaults of 1 world and 10 levels this covers "level1:2" to "level1:10"; level 1
    // gets no flag.
    for (levelIndex = 2; levelIndex <= levels; ++levelIndex) {
      const std::string key = ProgressKeys::levelLock(worldIndex, levelIndex);
      // An existing flag is left alone, so a level already opened stays open on later starts.
      if (!p.hasKey(key)) p.setInt(key, 0);
    }
  }
}
