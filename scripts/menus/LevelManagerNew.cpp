/*
 * Turns the stored keys of the flat level series into pressable or locked buttons. Starting the
 * component runs one pass, which walks the first fifteen keys, creates the missing ones and copies
 * each value to its button. It then applies the later keys up to level 30 without creating them,
 * and closes the level screens. The preference store is the shared state, and a pass leaves a key
 * that is already present as it is.
 */
#include "menus/LevelManagerNew.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/button.h"
#include "progress/ProgressKeys.h"
#include "progress/StoreReset.h"

namespace {

constexpr int kCheckedLevels = 15;
constexpr int kFlatLevels = 30;

engine::Registration<LevelManagerNew> registration("LevelManagerNew", [](auto& t) {
  t.field("World2", &LevelManagerNew::World2)
      .field("World3", &LevelManagerNew::World3)
      .field("levelScreens", &LevelManagerNew::levelScreens)
      .field("buttons", &LevelManagerNew::buttons)
      .op("HideLevelScreens", &LevelManagerNew::HideLevelScreens);
});

void setInteractable(const engine::Handle<engine::Object>& o, bool on) {
  if (!o) return;
  if (auto* b = o->getComponent<engine::Button>()) b->setInteractable(on);
}

// 0 locks a button, 1 opens it; any other value leaves it as the scene has it.
void applyKey(const engine::Handle<engine::Object>& button, int value) {
  if (value == 0) setInteractable(button, false);
  if (value == 1) setInteractable(button, true);
}

}  // namespace

void LevelManagerNew::onStart() { checkLevels(); }

void LevelManagerNew::checkLevels() { pass(false); }
void LevelManagerNew::unlockalllevels() { pass(true); }

// openMissing decides the value of missing keys only: a stored 0 stays 0 and keeps its button
// locked even when it is true. With it false, an empty store gets 1 for levels 1 and 11 and 0 for
// level 2.
void LevelManagerNew::pass(bool openMissing) {
  auto& store = prefs();
  for (int n = 1; n <= kCheckedLevels; ++n) {
    const std::string key = ProgressKeys::flatLevel(n);
    if (store.hasKey(key)) {
      engine::Log::info("Key found at " + std::to_string(n) + " and key is " + std::to_string(store.getInt(key)));
    } else {
      store.setInt(key, openMissing || n == 1 || n == 11 || n == 21 ? 1 : 0);
      engine::Log::info("Key created");
    }
    // The scene may list fewer buttons than there are keys; the key is still created and just the
    // button is skipped.
    if (n <= static_cast<int>(buttons.size())) applyKey(buttons[n - 1], store.getInt(key));
    if (openMissing || store.getInt(ProgressKeys::flatLevel(10)) == 1) setInteractable(World2, true);
    if (openMissing || store.getInt(ProgressKeys::flatLevel(20)) == 1) setInteractable(World3, true);
  }
  // The series goes on to level 30; the later buttons follow their keys the
  // same way, a missing key keeping them locked.
  for (int n = kCheckedLevels + 1; n <= kFlatLevels && n <= static_cast<int>(buttons.size()); ++n)
    applyKey(buttons[n - 1], store.getInt(ProgressKeys::flatLevel(n)));
  HideLevelScreens();
}

void LevelManagerNew::HideLevelScreens() {
  for (size_t i = 0; i < levelScreens.size() && i < 3; ++i)
    if (levelScreens[i] && levelScreens[i]->activeSelf()) levelScreens[i]->setActive(false);
}

void LevelManagerNew::clearAll() { progress::resetWholeStore(prefs()); }
