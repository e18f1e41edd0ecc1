// The crystal family's behaviour, included by each member's own source file.
#pragma once

#include "actors/Crystals.h"
#include "engine/core/engine.h"
#include "persistence/SaveManager.h"
#include "progress/CoinController.h"

template <class Member>
void CrystalsOf<Member>::onCreate() {
  player = engine().template findObjectOfType<Hero>();
}

template <class Member>
void CrystalsOf<Member>::onTriggerEnter2D(const engine::Contact2D& contact) {
  // The tag is tested first, so a contact by an object not tagged Player never reaches
  // first.take().
  if (!contact.compareTag("Player") || !first.take()) return;
  pickup::playSound(*this, bling);
  // Without a save manager just the saved balance is skipped: the run's coin count still rises,
  // and so does the hero's counter if he was found at creation.
  if (auto& save = Orlu::Data::SaveManager::Instance) {
    save->state.coins += 1;
    save->UpdateStats();
  }
  if (player) player->crystals += 1;
  CoinController::coinCount += 1;
  engine().destroy(&object());
}

template <class Member>
engine::Registration<CrystalsOf<Member>> registerCrystals() {
  using C = CrystalsOf<Member>;
  return engine::Registration<C>(Member::name, [](auto& t) { t.field("bling", &C::bling); });
}
