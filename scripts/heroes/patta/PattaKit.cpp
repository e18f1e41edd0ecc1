/*
 * Instantiates the warrior's level manager and crystal templates once, where `Controls5` is a
 * complete type, and registers both with the engine.
 */
#include "heroes/patta/PattaKit.h"

#include "actors/CrystalsImpl.h"
#include "flow/LevelManagerImpl.h"
#include "heroes/patta/Controls5.h"

void PattaKit::lifeLost(Hero&) { Controls5::PlayerHit1(); }

template class LevelManagerOf<PattaKit>;
template class CrystalsOf<PattaCrystal>;

namespace {
engine::Registration<LevelManager4> registration = registerLevelManager<PattaKit>();
engine::Registration<CrystalsMavla> crystalRegistration = registerCrystals<PattaCrystal>();
}  // namespace
