/*
 * Hurts the hero through a level manager looked up once at creation, and does so before the sound.
 * Damage and sound are independent: either still happens when the other's link is empty.
 */
#include "actors/Cutter.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "progress/ProgressKeys.h"

namespace {
engine::Registration<Cutter> registration("Cutter", [](auto& t) {
  t.field("damageToGive", &Cutter::damageToGive).field("CutterSound", &Cutter::CutterSound);
});
}  // namespace

void Cutter::onCreate() { thelevelManager = findLink<LevelFlow>(engine()); }

void Cutter::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("PlayerEnmmyhit")) return;
  if (thelevelManager) thelevelManager->HurtPlayer(damageToGive);
  // A stored value of 0 means sound is on.
  if (prefs().getInt(ProgressKeys::sound) == 0 && CutterSound) CutterSound->play();
}
