// A spawner that copies one of its templates at its own place after a random
// delay, then draws the next template and delay.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

class EnnmyR : public engine::Component {
public:
  float minTime = 5;
  float maxTime = 15;
  std::vector<engine::TemplateRef> enemies;

  void onUpdate() override;

  engine::Routine Spawn(int index, float delay);

  bool spawnPending() const { return isSpawning; }

private:
  bool isSpawning = false;
};
