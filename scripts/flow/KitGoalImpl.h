// The kit goals' behaviour, included by each kit's own source file.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "flow/KitGoal.h"
#include "services/GInterstitialAd.h"

namespace kitgoal {
constexpr float kNormalTimeScale = 1.09f;
}  // namespace kitgoal

// The kit's goalFindsHeroAtCreation flag picks whether this or onStart does the setup; the other
// compiles to an empty body.
template <class Kit>
void KitGoalOf<Kit>::onCreate() {
  if constexpr (Kit::goalFindsHeroAtCreation) {
    if (Levelup) Levelup->setActive(false);
    player = engine().template findObjectOfType<Hero>();
    isAdShown = false;
  }
}

template <class Kit>
void KitGoalOf<Kit>::onStart() {
  if constexpr (!Kit::goalFindsHeroAtCreation) {
    if (Levelup) Levelup->setActive(false);
    player = engine().template findObjectOfType<Hero>();
    isAdShown = false;
  }
}

template <class Kit>
void KitGoalOf<Kit>::onDisable() {
  // Cancels a pending winPage, so a goal disabled within the half second does not freeze the game.
  stopAllRoutines();
}

template <class Kit>
void KitGoalOf<Kit>::onTriggerEnter2D(const engine::Contact2D& contact) {
  auto interstitial = [] {
    if (GInterstitialAd::instance) GInterstitialAd::instance->ShowInterstitial();
  };
  if constexpr (Kit::goalShowsInterstitials) interstitial();
  // Interstitials, where the kit shows them, were already asked for above; the win itself needs
  // the hero's body tag.
  if (!contact.compareTag("PlayerEnmmyhit")) return;
  if (!isAdShown) {
    if constexpr (Kit::goalShowsInterstitials) interstitial();
    // Set for kits without ads too, because reached() reads it.
    isAdShown = true;
  }
  // A stored 0 means the sound is on.
  if (winSound && prefs().getInt("SoundBoolean") == 0) winSound->play();
  if (player) Kit::goalReached(*player);
  startRoutine(winPage(), "winPage");
}

template <class Kit>
engine::Routine KitGoalOf<Kit>::winPage() {
  co_await engine::wait(winPageDelay);
  // Frozen only after the wait, which leaves the kit's win reaction half a second to play.
  engine().setTimeScale(0);
  if (Levelup) Levelup->setActive(true);
}

template <class Kit>
void KitGoalOf<Kit>::RestartGame() {
  // Undoes the freeze from winPage before the scene loads again.
  engine().setTimeScale(kitgoal::kNormalTimeScale);
  engine().loadScene(engine().activeScene().buildIndex());
}

template <class Kit>
void KitGoalOf<Kit>::HomeGame() {
  engine().setTimeScale(kitgoal::kNormalTimeScale);
  engine().loadScene("MainMenu");
}

template <class Kit>
engine::Registration<KitGoalOf<Kit>> registerKitGoal() {
  using G = KitGoalOf<Kit>;
  // The lambda runs per kit with its own G, so goalName must differ between kits.
  return engine::Registration<G>(Kit::goalName, [](auto& t) {
    t.field("Levelup", &G::Levelup)
        .field("winSound", &G::winSound)
        .op("RestartGame", &G::RestartGame)
        .op("HomeGame", &G::HomeGame)
        .routine("winPage", &G::winPage);
  });
}
