/*
 * Starts a repeating call at creation; each call places one copy at enposition with the spawner's
 * own rotation.
 */
#include "actors/EnmmyMove.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"

namespace {
engine::Registration<EnmmyMove> registration("EnmmyMove", [](auto& t) {
  t.field("spawnTime", &EnmmyMove::spawnTime)
      .field("spawnDelay", &EnmmyMove::spawnDelay)
      .field("enemies", &EnmmyMove::enemies)
      .field("enposition", &EnmmyMove::enposition)
      .op("Spawn", &EnmmyMove::Spawn);
});
}  // namespace

void EnmmyMove::onCreate() { invokeRepeating("Spawn", spawnDelay, spawnTime); }

void EnmmyMove::Spawn() {
  if (enemies.empty()) return;
  // The int range must leave out its upper bound: with three templates the index may be 0 to 2.
  const int index = engine::Random::range(0, static_cast<int>(enemies.size()));
  engine().instantiate(enemies[static_cast<size_t>(index)], enposition, transform().rotation());
}
