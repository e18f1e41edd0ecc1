#include "heroes/main/BulletController.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/per_engine.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "progress/ProgressKeys.h"

int32_t BulletController::bulletCount = 0;
const engine::PerEngine kBulletControllerBulletCountReset(BulletController::bulletCount);

namespace {
constexpr const char* kBulletCountKey = ProgressKeys::bulletCount;

engine::Registration<BulletController> registration("BulletController", [](auto&) {});
}  // namespace

void BulletController::onCreate() {
  bulletCounttext = getComponent<engine::Text>();
  bulletCount = prefs().getInt(kBulletCountKey, 0);
}

void BulletController::onUpdate() {
  if (bulletCounttext) bulletCounttext->text = std::to_string(bulletCount);
  prefs().setInt(kBulletCountKey, bulletCount);
}
