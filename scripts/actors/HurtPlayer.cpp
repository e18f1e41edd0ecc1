/*
 * Looks up the level manager once at creation and passes it damageToGive on each entry of an
 * object tagged Player; without a manager nothing happens.
 */
#include "actors/HurtPlayer.h"

#include "engine/core/engine.h"

namespace {
engine::Registration<HurtPlayer> registration("HurtPlayer",
                                              [](auto& t) { t.field("damageToGive", &HurtPlayer::damageToGive); });
}  // namespace

void HurtPlayer::onCreate() { thelevelManager = findLink<LevelFlow>(engine()); }

void HurtPlayer::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("Player")) return;
  if (thelevelManager) thelevelManager->HurtPlayer(damageToGive);
}
