#include "archery/TargetSpawner.h"

#include "archery/ObjectsPooler.h"
#include "engine/core/engine.h"

namespace {
engine::Registration<TargetSpawner> registration("TargetSpawner", [](auto& t) { TargetSpawner::describe(t); });
}  // namespace

void TargetSpawner::onStart() { startRoutine(Spawn(), "Spawn"); }

engine::Routine TargetSpawner::Spawn() {
  for (;;) {
    co_await engine::wait(spawnTime);
    ObjectsPooler* pool = ObjectsPooler::instance;
    engine::Object* go = pool ? pool->InstantiatePooledObject("Target", {}, engine::Quat::identity()) : nullptr;
    // With every target up and no room to grow, this round puts none up.
    if (!go) continue;
    targetGo.reset(go);
    go->transform().setParent(&transform(), true);
    go->transform().setLocalPosition({});
  }
}
