// A pit: the hero falling in vanishes in an explosion and, a second later,
// reappears at the checkpoint `start`. No health or life is taken.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "flow/LevelSeam.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

class Hazard : public engine::Component {
public:
  engine::Handle<engine::Transform> start;
  engine::TemplateRef Explode;

  void onCreate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

  // Explosion, hero hidden and held; after 1 s he is back at `start`.
  engine::Routine respawndelay();

private:
  Link<LevelHero> player;
};
