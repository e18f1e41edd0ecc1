/*
 * Plays the sound on each entry of an object tagged Player, provided the stored sound value is 0
 * and a source is bound.
 */
#include "actors/FlueHit.h"

#include "engine/audio/audio_source.h"
#include "engine/core/prefs.h"
#include "engine/core/registry.h"
#include "progress/ProgressKeys.h"

namespace {
engine::Registration<FlueHit> registration("FlueHit", [](auto& t) { t.field("FlueSound", &FlueHit::FlueSound); });
}  // namespace

void FlueHit::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("Player")) return;
  if (prefs().getInt(ProgressKeys::sound) == 0 && FlueSound) FlueSound->play();
}
