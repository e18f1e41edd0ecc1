/*
 * Registers the pickups and carries out what a contact with the Player tag does to each. The coins
 * and the key take effect at once, while the shield works in two stages: contact arms PowerButton,
 * and PowerBlockbtnShow then swaps the hero's objects and starts the routine that swaps them back.
 */
#include "actors/Pickups.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"

namespace {

engine::Registration<Coin> coinRegistration("Coin", [](auto&) {});
engine::Registration<CoinPickup> coinPickupRegistration("CoinPickup", [](auto&) {});
engine::Registration<KeyPickup> keyRegistration("KeyPickup", [](auto& t) {
  t.field("objectToDisable", &KeyPickup::objectToDisable).field("source", &KeyPickup::source);
});
engine::Registration<PowerCover> coverRegistration("PowerCover", [](auto& t) {
  t.field("bling", &PowerCover::bling)
      .field("shitcollider", &PowerCover::shitcollider)
      .field("Playercollider", &PowerCover::Playercollider)
      .field("Playercover", &PowerCover::Playercover)
      .field("PowerButton", &PowerCover::PowerButton)
      .field("Attack1visible", &PowerCover::Attack1visible)
      .field("Attack2visible", &PowerCover::Attack2visible)
      .field("duckBtn", &PowerCover::duckBtn)
      .op("PowerBlockbtnShow", &PowerCover::PowerBlockbtnShow)
      .routine("shield", &PowerCover::shield);
});

}  // namespace

// The coin is only switched off and still exists, unlike CoinPickup, which is destroyed.
void Coin::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (contact.compareTag("Player")) object().setActive(false);
}

void CoinPickup::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (contact.compareTag("Player")) engine().destroy(&object());
}

void KeyPickup::onTriggerEnter2D(const engine::Contact2D& contact) {
  // The tag is tested before the latch, so a contact by something else does not use up the key.
  if (!contact.compareTag("Player") || !first.take()) return;
  pickup::playSound(*this, source);
  pickup::show(objectToDisable, false);
  object().setActive(false);
}

void PowerCover::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("Player")) return;
  pickup::playSound(*this, bling);
  if (PowerButton) PowerButton->setInteractable(true);
  // The power-up stays and can arm the button again; only its picture goes.
  if (auto* r = getComponent<engine::Renderer>()) r->setEnabled(false);
}

// Both directions go through this one swap, so whatever the shield turns on or off is put back by
// the same list. Unset handles are skipped.
void PowerCover::setShielded(bool on) {
  pickup::show(duckBtn, !on);
  pickup::show(shitcollider, !on);
  pickup::show(Playercollider, on);
  pickup::show(Playercover, on);
  pickup::show(Attack1visible, !on);
  pickup::show(Attack2visible, !on);
}

void PowerCover::PowerBlockbtnShow() {
  startRoutine(shield(), "shield");
  setShielded(true);
  // Stays off until another contact arms it, so one touch buys one press.
  if (PowerButton) PowerButton->setInteractable(false);
}

engine::Routine PowerCover::shield() {
  // This wait runs on scaled time, so slow motion stretches the shield: at a scale of 0.3, eight
  // seconds last about 27 real ones.
  co_await engine::wait(shieldSeconds);
  setShielded(false);
}

// The name must match the one PowerBlockbtnShow starts the routine under.
void PowerCover::onDisable() { stopRoutine("shield"); }
