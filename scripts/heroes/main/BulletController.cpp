/*
 * Loads the stored bullet count into a static, then copies that static to the HUD text and back to
 * the preferences on each update. Controls changes the static directly, and the change is shown
 * and stored at the next update.
 */
#include "heroes/main/BulletController.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"

int32_t BulletController::bulletCount = 0;

namespace {
constexpr const char* kBulletCountKey = "Bullet Count";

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
