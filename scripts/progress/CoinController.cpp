/*
 * Shows the coin balance from SaveManager's state and keeps two static counters shared by all
 * controllers. The text and coinCount are independent: onUpdate reads the saved state, while
 * onCreate loads coinCount from the preferences.
 */
#include "progress/CoinController.h"

#include <string>

#include "engine/core/object.h"
#include "engine/core/per_engine.h"
#include "engine/core/prefs.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "persistence/SaveManager.h"
#include "progress/ProgressKeys.h"

int32_t CoinController::coinCount = 0;
const engine::PerEngine kCoinControllerCoinCountReset(CoinController::coinCount);
int32_t CoinController::coinsLeft = 0;
const engine::PerEngine kCoinControllerCoinsLeftReset(CoinController::coinsLeft);

namespace {
engine::Registration<CoinController> registration("CoinController", [](auto&) {});
}  // namespace

void CoinController::onCreate() {
  texts = getComponent<engine::Text>();
  // Each newly created controller reloads the shared count, replacing whatever it held.
  coinCount = prefs().getInt(ProgressKeys::goldCount);
}

void CoinController::onUpdate() {
  auto& manager = Orlu::Data::SaveManager::Instance;
  // The text keeps its last value while there is no SaveManager.
  if (!texts || !manager) return;
  texts->text = std::to_string(manager->state.coins);
}
