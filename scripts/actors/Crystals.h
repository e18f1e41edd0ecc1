// The crystal pickups: one class template over a member table that names the
// kit's hero whose `crystals` counter a crystal raises. A crystal also adds a
// coin to the saved balance (stored at once) and to the run's gold counter.
// Each kit declares its member in its own folder:
//
//   struct SomeCrystal {
//     using Hero = SomeHero;                    // has an int32_t `crystals`
//     static constexpr const char* name = "CrystalsN";
//   };
//   using CrystalsN = CrystalsOf<SomeCrystal>;
//
// and instantiates it there with registerCrystals<SomeCrystal>() next to an
// explicit instantiation, including actors/CrystalsImpl.h.
#pragma once

#include "actors/Pickup.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

template <class Member>
class CrystalsOf : public engine::Component {
public:
  using Hero = typename Member::Hero;

  engine::Handle<engine::AudioSource> bling;

  void onCreate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

  Hero* hero() const { return player.get(); }

private:
  engine::Handle<Hero> player;
  pickup::FirstContact first;
};
