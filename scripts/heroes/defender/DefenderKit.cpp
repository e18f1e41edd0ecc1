/*
 * Connects the shared level manager to the defender: a lost life plays his fall, and the manager
 * template is instantiated and registered here.
 */
#include "heroes/defender/DefenderKit.h"

#include "flow/LevelManagerImpl.h"
#include "heroes/defender/Controls3.h"

void DefenderKit::lifeLost(Hero&) { Controls3::dervoPlayerEndCr(); }

template class LevelManagerOf<DefenderKit>;

namespace {
engine::Registration<LevelManager3> registration = registerLevelManager<DefenderKit>();
}  // namespace
