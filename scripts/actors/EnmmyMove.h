// A spawner on a fixed rhythm: the first copy after `spawnDelay` seconds, then
// one every `spawnTime` seconds, each a random pick of its templates.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

class EnmmyMove : public engine::Component {
public:
  float spawnTime = 5;
  float spawnDelay = 3;
  std::vector<engine::TemplateRef> enemies;
  engine::Vec3 enposition;

  void onCreate() override;

  void Spawn();
};
