/*
 * Keeps a level number readable through a static handle after its component is destroyed. onCreate
 * claims the handle; onDestroy copies the number into a static keeper and points the handle there,
 * and inScene() tells the two apart.
 */
#include "progress/CurrentLevel.h"

#include "engine/core/per_engine.h"
#include "engine/core/registry.h"

engine::Handle<CurrentLevel> CurrentLevel::instance;
const engine::PerEngine kCurrentLevelInstanceReset(CurrentLevel::instance);

namespace {

engine::Registration<CurrentLevel> registration("CurrentLevel",
                                                [](auto& t) { t.field("currentLevel", &CurrentLevel::currentLevel); });

// Belongs to no scene object; only its number is ever read.
CurrentLevel& departed() {
  static CurrentLevel keeper;
  return keeper;
}

}  // namespace

bool CurrentLevel::inScene() { return instance && instance.get() != &departed(); }

void CurrentLevel::onCreate() { instance = this; }

void CurrentLevel::onDestroy() {
  // If a newer CurrentLevel has already taken the handle, the old one must not take it back.
  if (instance.get() != this) return;
  departed().currentLevel = currentLevel;
  instance = &departed();
}
