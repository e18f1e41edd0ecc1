// The plain pickups the hero's object collects: coins that only vanish, the
// key that opens a gate, and the shield power-up.
#pragma once

#include "actors/Pickup.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Button;
}

// Deactivates itself on the hero's first contact.
class Coin : public engine::Component {
public:
  void onTriggerEnter2D(const engine::Contact2D& contact) override;
};

// Destroys itself on the hero's first contact.
class CoinPickup : public engine::Component {
public:
  void onTriggerEnter2D(const engine::Contact2D& contact) override;
};

// Hides `objectToDisable` (a gate) and itself.
class KeyPickup : public engine::Component {
public:
  engine::Handle<engine::Object> objectToDisable;
  engine::Handle<engine::AudioSource> source;

  void onTriggerEnter2D(const engine::Contact2D& contact) override;

private:
  pickup::FirstContact first;
};

// The shield: touching the power-up arms `PowerButton`; pressing it puts the
// cover on for eight seconds, in which the hero cannot strike or duck and his
// usual hurt collider gives way to the shielded one.
class PowerCover : public engine::Component {
public:
  static constexpr double shieldSeconds = 8;

  engine::Handle<engine::AudioSource> bling;
  engine::Handle<engine::Object> shitcollider;
  engine::Handle<engine::Object> Playercollider;
  engine::Handle<engine::Object> Playercover;
  engine::Handle<engine::Button> PowerButton;
  engine::Handle<engine::Object> Attack1visible;
  engine::Handle<engine::Object> Attack2visible;
  engine::Handle<engine::Object> duckBtn;

  void onTriggerEnter2D(const engine::Contact2D& contact) override;
  void onDisable() override;
  void PowerBlockbtnShow();
  engine::Routine shield();

private:
  void setShielded(bool on);
};
