// The goals of the kits whose levels end on their own page, without stars or
// unlocks: the hero's body reaching the goal plays the win sound and the kit's
// win reaction, and half a second later the game freezes under the page. One
// class template over the kit table, which adds to the level manager's:
//
//   static constexpr const char* goalName = "GoalN";
//   static constexpr bool goalFindsHeroAtCreation = true;   // else at start
//   static constexpr bool goalShowsInterstitials = false;   // on every entry,
//   and once for the hero static void goalReached(Hero&); // the kit's win
//   reaction
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace engine {
class AudioSource;
}

template <class Kit>
class KitGoalOf : public engine::Component {
public:
  using Hero = typename Kit::Hero;
  static constexpr double winPageDelay = 0.5;

  engine::Handle<engine::Object> Levelup;
  engine::Handle<engine::AudioSource> winSound;

  void onCreate() override;
  void onStart() override;
  void onDisable() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

  engine::Routine winPage();
  void RestartGame();
  void HomeGame();

  Hero* hero() const { return player.get(); }
  bool reached() const { return isAdShown; }

private:
  engine::Handle<Hero> player;
  // Set once the hero has reached the goal (the ad asked for, where there is
  // one).
  bool isAdShown = false;
};
