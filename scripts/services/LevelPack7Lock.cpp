/*
 * Sets one lock image from the saved progress when its component starts. The save is read only
 * then, so progress made later does not change an image already set.
 */
#include "services/LevelPack7Lock.h"

#include "engine/core/object.h"
#include "engine/core/per_engine.h"
#include "engine/core/registry.h"
#include "engine/ui/button.h"
#include "persistence/SaveManager.h"

engine::Handle<LevelPack7Lock> LevelPack7Lock::instance;
const engine::PerEngine kLevelPack7LockInstanceReset(LevelPack7Lock::instance);

namespace {
engine::Registration<LevelPack7Lock> registration("LevelPack7Lock", [](auto& t) {
  t.field("button", &LevelPack7Lock::button)
      .field("lockImg", &LevelPack7Lock::lockImg)
      .field("levelNo", &LevelPack7Lock::levelNo);
});
}  // namespace

void LevelPack7Lock::onCreate() { instance = this; }

void LevelPack7Lock::onStart() {
  auto& save = Orlu::Data::SaveManager::Instance;
  if (!lockImg || !save) return;
  // Reaching the level is enough: with 5 saved, levelNo 5 hides its lock and levelNo 6 shows it.
  lockImg->setActive(save->state.packSevenlevelUnlockedTill < levelNo);
}
