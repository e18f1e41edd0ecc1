/*
 * Empties the preferences, then replaces the live save record with a default one if a SaveManager
 * exists.
 */
#include "progress/StoreReset.h"

#include "engine/core/prefs.h"
#include "persistence/SaveManager.h"

namespace progress {

void resetWholeStore(engine::Prefs& prefs) {
  prefs.deleteAll();
  if (Orlu::Data::SaveManager::Instance) Orlu::Data::SaveManager::Instance->state = SaveState{};
}

}  // namespace progress
