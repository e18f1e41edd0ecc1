// Raises the runner's game-over event when the hero falls into a pit or hits
// a deadly obstacle (a "KillPlane", anything tagged "Enemy" or a `hitOver`): he
// stops where he is, the HUD and the particles switch, and the level's own
// game-over page takes it from there.
#pragma once

#include "engine/core/component.h"

class RunnerGameOver : public engine::Component {
public:
  void onTriggerEnter2D(const engine::Contact2D& contact) override;
  bool over() const { return over_; }

private:
  bool over_ = false;
};
