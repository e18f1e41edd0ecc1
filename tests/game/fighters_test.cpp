// The enemy fighters: which blade kills which death member, how long each
// corpse stays, what a death switches off, and which level manager each
// attacker hurts on every entry of the hero's body.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/physics/physics2d.h"
#include "game/fight_fixture.h"
#include "heroes/defender/DefenderKit.h"
#include "heroes/main/MainKit.h"
#include "heroes/patta/PattaKit.h"

namespace {

using fighttest::Json;

// Finds a component by its type name at run time, which lets the tables below name members as
// strings. Returns the first match, or null when the object has none; callers that dereference the
// result ask for a type they have just loaded.
engine::Component* componentNamed(engine::Object& o, const std::string& type) {
  for (auto* c : o.getComponents<engine::Component>())
    if (c->typeName() == type) return c;
  return nullptr;
}

// One death member and what it must do: the skeleton it is loaded with, the animation it plays on
// dying, whether PlayerHit (byHit) and PlayerHit2 (byHit2) each kill it, and the seconds the
// corpse stays.
struct DeathCase {
  const char* member;
  const char* skeleton;
  const char* death;
  bool byHit;
  bool byHit2;
  float wait;
};
// Makes gtest print the member's name for a failing case.
void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.member; }

class DeathMembers : public fighttest::FightFixture, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeathMembers, DieOnlyByTheirBladeAndGoAfterTheirWait) {
  const DeathCase& c = GetParam();
  Json member = {{"type", c.member}};
  // Each kind of touch gets its own fighter with the same member, so a death by one blade cannot
  // hide what another does. The offsets keep the three apart.
  load("Level1.1", {fighter("ByHit", c.skeleton, {member}), fighter("ByHit2", c.skeleton, {member}, {6, 0}),
                    fighter("ByBody", c.skeleton, {member}, {9, 0})});
  eng().runFrames(1);
  // Taken before any touch, so the body's contact can be shown to change nothing.
  const std::string idleBefore = current("ByBody");
  enter(*componentNamed(object("ByHit"), c.member), tagged("PlayerHit"));
  enter(*componentNamed(object("ByHit2"), c.member), tagged("PlayerHit2"));
  enter(*componentNamed(object("ByBody"), c.member), tagged("PlayerEnmmyhit"));
  // Comparing the two booleans checks both directions: a blade marked true must start the death
  // animation, and one marked false must not.
  EXPECT_EQ(current("ByHit") == c.death, c.byHit);
  EXPECT_EQ(current("ByHit2") == c.death, c.byHit2);
  EXPECT_EQ(current("ByBody"), idleBefore) << "the hero's body kills nothing";

  // The cast drops fractions, so the count can come out a frame short; three frames of margin on
  // either side absorb that. A wait of 4 s is 240 frames, checked at 237 and 243, and 0.4 s is 24,
  // checked at 21 and 27.
  const int waitFrames = static_cast<int>(c.wait * 60);
  eng().runFrames(waitFrames - 3);
  EXPECT_EQ(countNamed("ByHit"), 1) << "still lying there";
  EXPECT_EQ(countNamed("ByHit2"), 1);
  eng().runFrames(6);
  // A fighter the blade could not kill must still be there after the wait has passed.
  EXPECT_EQ(countNamed("ByHit"), c.byHit ? 0 : 1);
  EXPECT_EQ(countNamed("ByHit2"), c.byHit2 ? 0 : 1);
  EXPECT_EQ(countNamed("ByBody"), 1);
}

// The first two members die by either blade, villandervoEnd2 only by PlayerHit2, and the other
// nine only by PlayerHit. Waits run from 0.4 to 4 seconds.
INSTANTIATE_TEST_SUITE_P(
    Fighters, DeathMembers,
    ::testing::Values(DeathCase{"villanEnd", "vilsword", "Vil sword hit", true, true, 4},
                      DeathCase{"villanEnd2", "vilbhala", "Vil bhala hit", true, true, 4},
                      DeathCase{"villandervoEnd1", "vilbhala", "Vil bhala hit", true, false, 1.9f},
                      DeathCase{"villandervoEnd1New", "vilbhala", "Vil bhala hit", true, false, 1.9f},
                      DeathCase{"villandervoEnd2", "vilsword", "Vil sword hit", false, true, 1.9f},
                      DeathCase{"villandervoEnd3", "vilbhala", "Vil bhala hit", true, false, 0.75f},
                      DeathCase{"villandervoEnd4", "vilsword", "Vil sword hit", true, false, 0.75f},
                      DeathCase{"villanEndPL", "vilsword", "Vil sword hit", true, false, 0.9f},
                      DeathCase{"villanRunEndPL", "vilsword", "Vil sword hit", true, false, 0.7f},
                      DeathCase{"HoundEndPL", "hound", "Hound Die", true, false, 0.5f},
                      DeathCase{"BatEndPL1", "bat", "Hit", true, false, 0.4f},
                      DeathCase{"CrockEndPL", "croc", "Crock die", true, false, 0.9f}),
    [](const auto& info) { return std::string(info.param.member); });

using FighterDeaths = fighttest::FightFixture;

TEST_F(FighterDeaths, SwitchOffTheListedCompanionsSkippingMissingOnes) {
  // present lists the companions loaded beside the death member, and off the ones among them it
  // must disable. The rest must stay enabled, which shows that a death touches only certain types.
  struct Case {
    const char* death;
    const char* skeleton;
    std::vector<const char*> present;
    std::vector<const char*> off;
  };
  const std::vector<Case> cases = {
      {"villanEnd", "vilsword", {"villan1", "villandervo1PL"}, {"villan1"}},
      {"villandervoEnd3", "vilbhala", {"villandervo1", "villandervoEnd1", "villandervoEnd1New"}, {"villandervo1", "villandervoEnd1"}},
      {"villanRunEndPL", "vilsword", {"EnmmyMoveLeft", "villandervo1PL", "villanRunPL"}, {"EnmmyMoveLeft", "villandervo1PL"}},
      {"BatEndPL1", "bat", {"EnmmyMoveLeft", "villanBat1PL1"}, {"EnmmyMoveLeft"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.death);
    Json comps = {{{"type", c.death}}};
    for (const char* p : c.present) comps.push_back({{"type", p}});
    load("Level1.1", Json::array({fighter("Foe", c.skeleton, comps)}));
    // A fatal failure inside a helper ends only that helper. Without this return the loop would go
    // on to look up a fighter that may not have loaded.
    if (HasFatalFailure()) return;
    eng().runFrames(1);
    engine::Object& foe = object("Foe");
    enter(*componentNamed(foe, c.death), tagged("PlayerHit"));
    for (const char* p : c.present) {
      // The std::string matters: two const char* values would be compared by address, while this
      // compares the text.
      bool listed = std::find(c.off.begin(), c.off.end(), std::string(p)) != c.off.end();
      EXPECT_EQ(componentNamed(foe, p)->enabled(), !listed) << p;
    }
    // The member's own routine still has to remove the corpse, so it must not be switched off
    // along with its companions.
    EXPECT_TRUE(componentNamed(foe, c.death)->enabled()) << "the death itself runs on";
  }
}

TEST_F(FighterDeaths, ChangeTheCollidersTheirTableNames) {
  // Loads a fresh fighter with four trigger colliders, kills it with PlayerHit and returns the
  // colliders' state as text. Each call starts from "trigger trigger trigger trigger ", so any
  // other word in the result is a change made by that death.
  auto withColliders = [&](const char* member, const char* skeleton) {
    load("Level1.1", {{{"name", "Foe"},
                       {"components",
                        {{{"type", "BoxCollider2D"}, {"isTrigger", true}},
                         {{"type", "EdgeCollider2D"}, {"isTrigger", true}, {"points", {{-0.5, 0}, {0.5, 0}}}},
                         {{"type", "CircleCollider2D"}, {"isTrigger", true}},
                         {{"type", "CapsuleCollider2D"}, {"isTrigger", true}},
                         {{"type", "SkeletonAnimation"}, {"skeleton", skeleton}},
                         {{"type", member}}}}}});
    eng().runFrames(1);
    enter(*componentNamed(object("Foe"), member), tagged("PlayerHit"));
    std::string out;
    // Each collider adds one word and a space, which is why the expected strings end in a space.
    // "solid" means its trigger flag was cleared, and "-off" that it was disabled; the two are
    // independent, so "solid" alone is still enabled.
    for (auto* c : object("Foe").getComponents<engine::Collider2D>())
      out += std::string(c->isTrigger() ? "trigger" : "solid") + (c->enabled() ? "" : "-off") + " ";
    return out;
  };
  // Box (the first), edge, circle, capsule.
  EXPECT_EQ(withColliders("villanEndPL", "vilsword"), "solid-off solid trigger trigger ");
  // Differs from villanEndPL in the second collider made solid: here the circle, there the edge.
  EXPECT_EQ(withColliders("villanRunEndPL", "vilsword"), "solid-off trigger solid trigger ");
  EXPECT_EQ(withColliders("HoundEndPL", "hound"), "solid trigger solid-off solid-off ");
  EXPECT_EQ(withColliders("villandervoEnd1", "vilbhala"), "solid-off trigger trigger trigger ");
  // This death leaves all four colliders as they were loaded, so the fighter can be struck again,
  // as the next test does.
  EXPECT_EQ(withColliders("villandervoEnd1New", "vilbhala"), "trigger trigger trigger trigger ");
}

TEST_F(FighterDeaths, TheNewSpearmanDiesAgainOnEveryStrikeAndGoesAfterTheFirst) {
  load("Level1.1", Json::array({fighter("Foe", "vilbhala", {{{"type", "villandervoEnd1New"}}})}));
  eng().runFrames(1);
  auto& death = *componentNamed(object("Foe"), "villandervoEnd1New");
  enter(death, tagged("PlayerHit"));
  eng().runFrames(60);
  auto* anim = object("Foe").getComponent<engine::SkeletonAnimation>();
  // Shows the fall was well under way, so the near-zero time after the second strike can only mean
  // a restart.
  EXPECT_GT(anim->state().current(0)->time, 0.5f);
  enter(death, tagged("PlayerHit"));
  EXPECT_EQ(current("Foe"), "Vil bhala hit");
  EXPECT_LT(anim->state().current(0)->time, 0.05f) << "the fall starts over";
  // The second strike starts its own removal routine without cancelling the first. The death
  // reference is not used after this, because the object it belongs to is gone by the end of the
  // test.
  EXPECT_EQ(death.runningRoutines(), 2);
  eng().runFrames(50);  // 1.83 s after the first strike
  EXPECT_EQ(countNamed("Foe"), 1);
  // That makes 116 frames since the first strike, just past the 114 of a 1.9 s wait. Counted from
  // the second strike, removal would not come before frame 174.
  eng().runFrames(6);
  EXPECT_EQ(countNamed("Foe"), 0) << "gone 1.9 s after the first strike, not the second";
}

TEST_F(FighterDeaths, ASwitchedOffCorpseIsNeverRemoved) {
  load("Level1.1", Json::array({fighter("Foe", "vilsword", {{{"type", "villanEnd"}}})}));
  eng().runFrames(1);
  enter(*componentNamed(object("Foe"), "villanEnd"), tagged("PlayerHit2"));
  eng().runFrames(30);
  engine::Object& foe = object("Foe");
  // Switched off half a second into villanEnd's 4 s wait. Both later stretches last 5 s, so a wait
  // that kept counting, or one that paused and resumed with 3.5 s left, would have removed the
  // corpse by the end.
  foe.setActive(false);
  eng().runFrames(60 * 5);
  foe.setActive(true);
  eng().runFrames(60 * 5);
  EXPECT_EQ(countNamed("Foe"), 1);
}

// One attacking member, the single level manager type whose health it lowers, and the idle and
// attack animations expected on its skeleton.
struct AttackCase {
  const char* member;
  const char* skeleton;
  const char* manager;
  const char* idle;
  const char* attack;
  int track;  // where the attack plays: 0 set once, 1 looping over the idle, -1 queued looping on track 0
};
void PrintTo(const AttackCase& c, std::ostream* os) { *os << c.member; }

class AttackerMembers : public fighttest::FightFixture, public ::testing::WithParamInterface<AttackCase> {};

TEST_P(AttackerMembers, HurtThroughTheirOwnKitsManagerOnEveryEntry) {
  const AttackCase& c = GetParam();
  // All three manager types are loaded side by side with 6 health each, so damage sent to the
  // wrong one shows up.
  auto managerObject = [](const char* name, const char* type) {
    return Json{{"name", name}, {"components", {{{"type", type}, {"maxHealth", 6}}}}};
  };
  load("Level1.1", {managerObject("Main", "LevelManager"), managerObject("Defender", "LevelManager3"),
                    managerObject("Patta", "LevelManager4"),
                    fighter("Foe", c.skeleton, {{{"type", c.member}, {"damageToGive", 2}}})});
  eng().runFrames(1);
  EXPECT_EQ(current("Foe"), c.idle);
  auto& attacker = *componentNamed(object("Foe"), c.member);
  // Neither another enemy nor the hero's blade may count as a hit. If one did, the health checked
  // below would be lower than 2.
  enter(attacker, tagged("Enemy"));
  enter(attacker, tagged("PlayerHit"));
  engine::Object& body = tagged("PlayerEnmmyhit");
  // The same body enters twice with no exit or pause between, and both entries must hurt: 6 - 2 -
  // 2 = 2.
  enter(attacker, body);
  enter(attacker, body);
  // Picks the manager's type from the object's name, then casts to the concrete class, because
  // HealthCount is read from each class separately. The name is compared as std::string so that
  // the text counts and not the pointer.
  auto health = [&](const char* name) {
    auto* flow = dynamic_cast<LevelFlow*>(componentNamed(object(name), name == std::string("Main") ? "LevelManager"
                                                                      : name == std::string("Defender") ? "LevelManager3"
                                                                                                          : "LevelManager4"));
    if (auto* m = dynamic_cast<LevelManager*>(flow)) return m->HealthCount;
    if (auto* m = dynamic_cast<LevelManager3*>(flow)) return m->HealthCount;
    return dynamic_cast<LevelManager4*>(flow)->HealthCount;
  };
  for (const char* m : {"Main", "Defender", "Patta"}) {
    // Only the object holding the case's manager type may lose health; componentNamed() returns
    // null for the other two, which must still have 6.
    const bool own = componentNamed(object(m), c.manager) != nullptr;
    EXPECT_EQ(health(m), own ? 2 : 6) << m;
  }
  if (c.track == 0) {
    EXPECT_EQ(current("Foe"), c.attack);
    // Two entries still leave just one idle queued, so the second attack replaced the first along
    // with its queue instead of adding to it.
    EXPECT_EQ(queued("Foe"), std::vector<std::string>{c.idle});
  } else if (c.track == 1) {
    // The attack sits on track 1, so track 0 must still report the idle after both entries.
    EXPECT_EQ(current("Foe", 1), c.attack) << "over the still-running idle";
    EXPECT_EQ(current("Foe", 0), c.idle);
  } else {
    EXPECT_EQ(current("Foe"), c.idle);
    EXPECT_EQ(queued("Foe"), (std::vector<std::string>{c.attack, c.attack})) << "each entry queues the swing again";
  }
}

// Two members hurt LevelManager, two LevelManager3 and the other six LevelManager4. villanCrocPL
// uses one animation as both idle and attack, so only the track number tells its attack from its
// idle.
INSTANTIATE_TEST_SUITE_P(
    Fighters, AttackerMembers,
    ::testing::Values(AttackCase{"villan1", "vilsword", "LevelManager", "Vil sword stand", "Vil sword attack", 0},
                      AttackCase{"villan2", "vilbhala", "LevelManager", "Vil bhala stand", "Vil bhala attack", 0},
                      AttackCase{"villandervo1", "vilbhala", "LevelManager3", "Vil bhala run", "Vil bhala attack", -1},
                      AttackCase{"villandervo2", "vilsword", "LevelManager3", "Vil sword run", "Vil sword attack", -1},
                      AttackCase{"villan1PL", "vilsword", "LevelManager4", "Vil sword stand", "Vil sword attack", 0},
                      AttackCase{"villandervo1PL", "vilsword", "LevelManager4", "Vil sword stand", "Vil sword attack", 1},
                      AttackCase{"villanRunPL", "vilsword", "LevelManager4", "Vil sword run", "Vil sword attack", 1},
                      AttackCase{"villanHoundPL", "hound", "LevelManager4", "Hound Run", "Hound Attack", 1},
                      AttackCase{"villanBat1PL1", "bat", "LevelManager4", "Fly", "Attack", 1},
                      AttackCase{"villanCrocPL", "croc", "LevelManager4", "Crock attack", "Crock attack", 1}),
    [](const auto& info) { return std::string(info.param.member); });

// Uses the full hero template instead of a bare tagged body, to follow a hit from the attacker
// through the manager to the hero. The damage is 1 of 6 health, so he survives and can show his
// reaction.
TEST_F(FighterDeaths, AttackersStrikeTheLevelsHeroWithHisKitsReaction) {
  load("Level1.1", {{{"template", "DefenderHero"}, {"name", "Hero"}},
                    {{"name", "Manager"}, {"components", {{{"type", "LevelManager3"}, {"maxHealth", 6}}}}},
                    fighter("Foe", "vilbhala", {{{"type", "villandervo1"}, {"damageToGive", 1}}})});
  eng().runFrames(1);
  enter(*componentNamed(object("Foe"), "villandervo1"), tagged("PlayerEnmmyhit"));
  EXPECT_EQ(current("Hero"), "hit");
  // The hit plays once and his idle is already queued behind it, so he returns to standing without
  // a further call.
  EXPECT_EQ(queued("Hero"), std::vector<std::string>{"ideal 1"});
  EXPECT_GT(object("Hero").getComponent<Controls3>()->knockbackLeft(), 0) << "the manager knocked him back";
}

}  // namespace
