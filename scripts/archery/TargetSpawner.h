// Puts up a target from the pool at its own position every `spawnTime`
// seconds of game time, for as long as it lives.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

class TargetSpawner : public engine::Component {
public:
  float spawnTime = 3;

  engine::Object* LastTarget() const { return targetGo.get(); }

  void onStart() override;

  template <class T> static void describe(T& t) { t.field("spawnTime", &TargetSpawner::spawnTime); }

private:
  engine::Routine Spawn();
  engine::Handle<engine::Object> targetGo;
};
