/*
 * Joins the climbing kit's table to the shared templates: it supplies the hero reactions they
 * call, instantiates their code and registers the resulting types.
 */
#include "heroes/climber/ClimberKit.h"

#include "actors/CrystalsImpl.h"
#include "flow/KitGoalImpl.h"
#include "flow/LevelManagerImpl.h"
#include "heroes/climber/Controls2.h"

// The hero argument goes unused because these reactions are static in Controls2.
void ClimberKit::lifeLost(Hero&) { Controls2::PelmagPlayerEndCr(); }
void ClimberKit::trapHit() { Controls2::PelmagPlayerHit1(); }
void ClimberKit::goalReached(Hero&) { Controls2::PelmagPlayerWin(); }

// The header declares these instantiations extern, so their code must be generated here, where
// Controls2 is complete.
template class LevelManagerOf<ClimberKit>;
template class KitGoalOf<ClimberKit>;
template class CrystalsOf<ClimberCrystal>;

namespace {
engine::Registration<LevelManager2> managerRegistration = registerLevelManager<ClimberKit>();
engine::Registration<Trap_objcet1> trapRegistration = registerKitTrap<ClimberKit>();
engine::Registration<Goal3> goalRegistration = registerKitGoal<ClimberKit>();
engine::Registration<Crystals2> crystalRegistration = registerCrystals<ClimberCrystal>();
}  // namespace
