#include "actors/EnnmyR.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"

namespace {
engine::Registration<EnnmyR> registration("EnnmyR", [](auto& t) {
  t.field("minTime", &EnnmyR::minTime).field("maxTime", &EnnmyR::maxTime).field("enemies", &EnnmyR::enemies);
});
}  // namespace

void EnnmyR::onUpdate() {
  // A wait cut short by deactivating the object never clears the mark; without
  // this the spawner would stay silent once its object is active again.
  if (isSpawning && runningRoutines() == 0) isSpawning = false;
  if (isSpawning || enemies.empty()) return;
  isSpawning = true;
  const int index = engine::Random::range(0, static_cast<int>(enemies.size()));
  const float delay = engine::Random::range(minTime, maxTime);
  startRoutine(Spawn(index, delay), "Spawn");
}

engine::Routine EnnmyR::Spawn(int index, float delay) {
  co_await engine::wait(delay);
  engine().instantiate(enemies[static_cast<size_t>(index)], transform().position(), transform().rotation());
  isSpawning = false;
}
