#include "services/AdButtons.h"

#include "engine/core/registry.h"
#include "services/AdManager.h"

namespace {
engine::Registration<AdButtons> registration("AdButtons", [](auto& t) {
  t.op("CoinsClick", &AdButtons::CoinsClick).op("SkipClick", &AdButtons::SkipClick);
});
}  // namespace

// A scene started without the long-lived objects has no reward manager; its buttons do nothing.
void AdButtons::CoinsClick() {
  if (AdManager::instance) AdManager::instance->OnClickCoins();
}

void AdButtons::SkipClick() {
  if (AdManager::instance) AdManager::instance->OnClickSkip();
}
