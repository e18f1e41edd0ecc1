/*
 * Supplies the crawler's side of the shared level flow. The hooks forward to static members of
 * Controls1, so they never use the hero passed in, and the manager and goal templates declared
 * extern in the header are instantiated here.
 */
#include "heroes/crawler/CrawlerKit.h"

#include "flow/KitGoalImpl.h"
#include "flow/LevelManagerImpl.h"
#include "heroes/crawler/Controls1.h"

void CrawlerKit::lifeLost(Hero&) { Controls1::PlayerEndCr(); }
void CrawlerKit::trapHit() { Controls1::PlayerHit1(); }
void CrawlerKit::goalReached(Hero&) { Controls1::move = 0; }

template class LevelManagerOf<CrawlerKit>;
template class KitGoalOf<CrawlerKit>;

namespace {
engine::Registration<LevelManager1> managerRegistration = registerLevelManager<CrawlerKit>();
engine::Registration<Trap_objcet> trapRegistration = registerKitTrap<CrawlerKit>();
engine::Registration<Goal2> goalRegistration = registerKitGoal<CrawlerKit>();
}  // namespace
