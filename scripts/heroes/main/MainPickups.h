// The pickups and zones that speak to the sword hero: his crystals and their
// counter, the bullet pickup that refills his ranged strike, and the zone that
// halts his run.
#pragma once

#include "actors/Crystals.h"
#include "actors/Pickup.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

class Controls;
namespace engine {
class Text;
}

struct MainCrystal {
  using Hero = Controls;
  static constexpr const char* name = "Crystals";
};
using Crystals = CrystalsOf<MainCrystal>;
extern template class CrystalsOf<MainCrystal>;

// The crystal counter: "Crystals: <n> / 41" on its own text, every frame. The
// total is the main world's, fixed.
class Score : public engine::Component {
public:
  static constexpr int total = 41;

  void onCreate() override;
  void onUpdate() override;

private:
  engine::Handle<engine::Text> text;
  engine::Handle<Controls> player;
};

// One more bullet for the ranged strike, whose button it shows.
class BulletCoin : public engine::Component {
public:
  engine::Handle<engine::AudioSource> bling;
  engine::Handle<engine::Object> bulletButton;

  void onTriggerEnter2D(const engine::Contact2D& contact) override;

private:
  pickup::FirstContact first;
};

// Halts the hero's run where he enters; nothing here starts it again.
class stopZorvat : public engine::Component {
public:
  void onTriggerEnter2D(const engine::Contact2D& contact) override;
};
