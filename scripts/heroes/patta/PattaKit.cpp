#include "heroes/patta/PattaKit.h"

#include "flow/LevelManagerImpl.h"
#include "heroes/patta/Controls5.h"

void PattaKit::lifeLost(Hero&) { Controls5::PlayerHit1(); }

template class LevelManagerOf<PattaKit>;

namespace {
engine::Registration<LevelManager4> registration = registerLevelManager<PattaKit>();
}  // namespace
