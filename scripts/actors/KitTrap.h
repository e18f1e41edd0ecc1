// The traps of the crawling and climbing levels: the hero's body entering one
// plays its sound and the kit's hurt reaction and takes `damageToGive` through
// the kit's level manager, on every new entry. One class template over the
// kit table, which adds to the level manager's:
//
//   static constexpr const char* trapName = "Trap_objcetN";
//   static void trapHit();   // the hero's static hurt reaction
#pragma once

#include "actors/Pickup.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "flow/LevelManager.h"

template <class Kit>
class KitTrapOf : public engine::Component {
public:
  engine::Handle<engine::AudioSource> EndSound;
  int damageToGive = 1;

  void onCreate() override { thelevelManager = engine().template findObjectOfType<LevelManagerOf<Kit>>(); }
  void onTriggerEnter2D(const engine::Contact2D& contact) override {
    if (!contact.compareTag("PlayerEnmmyhit")) return;
    pickup::playSound(*this, EndSound);
    Kit::trapHit();
    if (thelevelManager) thelevelManager->HurtPlayer(damageToGive);
  }

private:
  engine::Handle<LevelManagerOf<Kit>> thelevelManager;
};

template <class Kit>
engine::Registration<KitTrapOf<Kit>> registerKitTrap() {
  using T = KitTrapOf<Kit>;
  return engine::Registration<T>(
      Kit::trapName, [](auto& t) { t.field("EndSound", &T::EndSound).field("damageToGive", &T::damageToGive); });
}
