/*
 * Writes the hero's crystal count on screen and handles two trigger contacts: a bullet pickup that
 * raises the shared bullet count, and a zone that sets the hero class's run factor to 0. Both
 * triggers go by the "Player" tag, not by a particular object.
 */
#include "heroes/main/MainPickups.h"

#include <string>

#include "actors/CrystalsImpl.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "heroes/main/BulletController.h"
#include "heroes/main/Controls.h"

template class CrystalsOf<MainCrystal>;

namespace {

engine::Registration<Crystals> crystalRegistration = registerCrystals<MainCrystal>();
engine::Registration<Score> scoreRegistration("Score", [](auto&) {});
engine::Registration<BulletCoin> bulletRegistration("BulletCoin", [](auto& t) {
  t.field("bling", &BulletCoin::bling).field("bulletButton", &BulletCoin::bulletButton);
});
engine::Registration<stopZorvat> stopRegistration("stopZorvat", [](auto&) {});

}  // namespace

void Score::onCreate() {
  text = getComponent<engine::Text>();
  player = engine().findObjectOfType<Controls>();
}

void Score::onUpdate() {
  if (!text) return;
  // The hero is looked up once, in onCreate; without him the text shows 0.
  const int32_t crystals = player ? player->crystals : 0;
  text->text = "Crystals: " + std::to_string(crystals) + " / " + std::to_string(total);
}

void BulletCoin::onTriggerEnter2D(const engine::Contact2D& contact) {
  // The tag is tested first, so a contact with anything else never reaches take().
  if (!contact.compareTag("Player") || !first.take()) return;
  pickup::playSound(*this, bling);
  pickup::show(bulletButton, true);
  engine().destroy(&object());
  BulletController::bulletCount += 1;
}

void stopZorvat::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (contact.compareTag("Player")) Controls::move = 0;
}
