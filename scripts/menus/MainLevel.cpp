/*
 * Handles leaving a screen: the back key, polled every frame, quits the game, while the BackLevel
 * handler plays a click and loads the main menu.
 */
#include "menus/MainLevel.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "menus/MenuClick.h"

namespace {
engine::Registration<MainLevel> registration("MainLevel", [](auto& t) { t.op("BackLevel", &MainLevel::BackLevel); });
}  // namespace

void MainLevel::onUpdate() {
  auto* in = engine().subsystem<engine::Input>();
  if (in && in->backPressed()) engine().quit();
}

void MainLevel::BackLevel() {
  menus::playClick(*this);
  engine().loadScene("MainMenu");
}
