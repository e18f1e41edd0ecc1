/*
 * Handles the win and lose pages' buttons for the flat numbered levels. The win buttons work out a
 * level number from a scene name and store its unlock before loading. loadStarted_ is shared by
 * all the buttons: after a load succeeds, further presses do nothing.
 */
#include "flow/LevelDeciderScript.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "progress/ProgressKeys.h"

namespace {

constexpr int kFlatLevels = 30;

engine::Registration<LevelDeciderScript> registration("LevelDeciderScript", [](auto& t) {
  t.op("WinScreenNextLevel", &LevelDeciderScript::WinScreenNextLevel)
      .op("WinScreenMainMenu", &LevelDeciderScript::WinScreenMainMenu)
      .op("WinScreenRetry", &LevelDeciderScript::WinScreenRetry)
      .op("LooseScreenRetry", &LevelDeciderScript::LooseScreenRetry)
      .op("LooseScreenMainMenu", &LevelDeciderScript::LooseScreenMainMenu);
});

}  // namespace

// Returns 0 for a scene that is not one of the flat levels, which callers treat as nothing to
// unlock.
int LevelDeciderScript::flatLevelNumber(const std::string& scene) {
  for (int n = 1; n <= kFlatLevels; ++n)
    if (scene == ProgressKeys::flatLevelScene(n)) return n;
  return 0;
}

void LevelDeciderScript::unlock(int n) {
  prefs().setInt(ProgressKeys::flatLevel(n), 1);
  prefs().setInt(ProgressKeys::currentLevel, n);
}

void LevelDeciderScript::load(const std::string& level) {
  // A scene missing from the build list is logged by the engine and the page
  // stays, so its other buttons still work.
  if (engine().loadScene(level)) loadStarted_ = true;
}

void LevelDeciderScript::WinScreenNextLevel(std::string level) {
  if (loadStarted_) return;
  int n = flatLevelNumber(level);
  // Going to level 1 or to another kind of scene stores nothing.
  if (n >= 2) unlock(n);
  load(level);
}

void LevelDeciderScript::WinScreenMainMenu(std::string level) {
  if (loadStarted_) return;
  const std::string& playing = engine().activeScene().name();
  engine::Log::info("clevel" + playing);
  int n = flatLevelNumber(playing);
  // Leaving level 12 for the menu unlocks 13; level 30 is the last and unlocks nothing.
  if (n >= 1 && n < kFlatLevels) unlock(n + 1);
  load(level);
}

void LevelDeciderScript::WinScreenRetry(std::string level) {
  if (!loadStarted_) load(level);
}

void LevelDeciderScript::LooseScreenRetry(std::string level) {
  if (!loadStarted_) load(level);
}

void LevelDeciderScript::LooseScreenMainMenu(std::string level) {
  if (!loadStarted_) load(level);
}
