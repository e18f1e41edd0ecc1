/*
 * Raises pack seven's saved progress to the level after currentLevel whenever this component is
 * enabled.
 */
#include "services/Pack7LevelUnlock.h"

#include "engine/core/per_engine.h"
#include "engine/core/registry.h"
#include "persistence/SaveManager.h"

engine::Handle<Pack7LevelUnlock> Pack7LevelUnlock::instance;
const engine::PerEngine kPack7LevelUnlockInstanceReset(Pack7LevelUnlock::instance);

namespace {
engine::Registration<Pack7LevelUnlock> registration("Pack7LevelUnlock", [](auto& t) {
  t.field("currentLevel", &Pack7LevelUnlock::currentLevel);
});
}  // namespace

void Pack7LevelUnlock::onCreate() { instance = this; }

void Pack7LevelUnlock::onEnable() {
  auto& save = Orlu::Data::SaveManager::Instance;
  if (!save) return;
  // Progress only goes up: with currentLevel 4, a saved 3 becomes 5 while a saved 9 stays, so
  // replaying a level locks nothing.
  if (save->state.packSevenlevelUnlockedTill < currentLevel + 1) {
    save->state.packSevenlevelUnlockedTill = currentLevel + 1;
    save->UpdateStats();
  }
}
