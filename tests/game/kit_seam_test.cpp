// The seam between the level flow and the hero kits, tried with a second kit
// that exists only here: a plain hero and a level manager instantiated over
// its own table. The shared actors and goals must serve it exactly as they
// serve the sword hero, and a kit whose ending is delayed must end once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/Cutter.h"
#include "actors/Enemy.h"
#include "actors/HurtPlayer.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "flow/Goal.h"
#include "flow/LevelManagerImpl.h"
#include "game/level_fixture.h"

namespace {

using leveltest::Json;
using leveltest::zone;

// A hero that records what the shared code asked of him.
class SeamHero : public engine::Component, public LevelHero {
public:
  engine::Component& heroComponent() override { return *this; }
  void knockbackPlayer() override { calls.push_back("knockback"); }
  void hitReaction() override { calls.push_back("hit"); }
  void stopRun() override { calls.push_back("stop"); }
  // Kept out of calls, so draining shows up in energy alone and the recorded order holds just the
  // other requests.
  void drainEnergy(float amount) override { energy -= amount; }
  // The bool is ignored. ("fall", false, "climb") is recorded as "play fall then climb"; an empty
  // third argument leaves out the "then" part.
  void playAnimation(const std::string& name, bool, const std::string& then) override {
    calls.push_back("play " + name + (then.empty() ? "" : " then " + then));
  }
  std::vector<std::string> calls;
  float energy = 10;
};

// Compile-time table that LevelManagerOf takes as its template argument; no SeamKit object is ever
// made. Several values are picked so that a test can see them take effect, such as the 2 in
// waitToRespawn.
struct SeamKit {
  using Hero = SeamHero;
  static constexpr const char* managerName = "SeamLevelManager";
  static constexpr float waitToRespawn = 2;
  static constexpr bool heroFoundAtCreation = true;
  static constexpr bool writesCoinTextAtStart = false;
  static constexpr bool writesLivesText = true;
  // The delayed-ending test brackets this value: 50 frames stay below 0.9 s and 60 go past it, so
  // changing it means changing those counts.
  static constexpr float gameOverDelay = 0.9f;
  static void lifeLost(Hero& h) { h.playAnimation("fall", false, "climb"); }
};
using SeamLevelManager = LevelManagerOf<SeamKit>;

// Both registrations are namespace-scope objects, set up before the tests run, so the scene data
// in loadLevel can name these types. The strings there must match the registered names.
engine::Registration<SeamHero> heroRegistration("SeamHero", [](auto&) {});
engine::Registration<SeamLevelManager> managerRegistration = registerLevelManager<SeamKit>();

class KitSeamTest : public leveltest::LevelFixture {
protected:
  // Builds the smallest level with a hero, a manager and the objects the manager refers to by
  // name, then adds the extra ones. "Lives x 1" and "12" are starting texts that tests compare
  // against later.
  void loadLevel(Json extra = Json::array()) {
    Json objects = {
        {{"name", "Hero"}, {"tag", "Player"}, {"components", {{{"type", "SeamHero"}}}}},
        {{"name", "Manager"},
         {"components", {{{"type", "SeamLevelManager"}, {"maxHealth", 4}, {"liveText", "Lives"}, {"coinText", "Coins"},
                          {"gameOverScreen", "GameOver"}}}}},
        {{"name", "Lives"}, {"components", {{{"type", "Text"}, {"text", "Lives x 1"}}}}},
        {{"name", "Coins"}, {"components", {{{"type", "Text"}, {"text", "12"}}}}},
        {{"name", "GameOver"}, {"active", false}},
    };
    for (auto& o : extra) objects.push_back(o);
    load("Level1.1", objects);
    // One frame lets the components start before a test looks at them.
    eng().runFrames(1);
  }
  SeamHero& heroOf() { return component<SeamHero>("Hero"); }
  SeamLevelManager& manager() { return component<SeamLevelManager>("Manager"); }
};

TEST_F(KitSeamTest, SharedActorsHurtAndHaltAnotherKitsHero) {
  loadLevel({zone("Spikes", {5, 0}, {{"type", "HurtPlayer"}, {"damageToGive", 1}}),
             zone("Blade", {8, 0}, {{"type", "Cutter"}, {"damageToGive", 2}}),
             zone("Soldier", {9, 0}, {{"type", "Enemy"}}), zone("Goal", {12, 0}, {{"type", "Goal"}})});
  EXPECT_EQ(manager().player(), &heroOf()) << "found through the kit's own hero type";
  EXPECT_FLOAT_EQ(manager().waitToRespawn, 2) << "the kit's start value";
  EXPECT_EQ(component<engine::Text>("Coins").text, "12") << "this kit leaves the coin text alone";

  enter(component<HurtPlayer>("Spikes"), object("Hero"));
  // The blade is touched by a separate object with this tag, not by the hero, yet the damage and
  // the knockback must still reach him.
  enter(component<Cutter>("Blade"), tagged("PlayerEnmmyhit"));
  EXPECT_EQ(manager().HealthCount, 1);
  enter(component<Enemy>("Soldier"), object("Hero"));
  EXPECT_FLOAT_EQ(heroOf().energy, 9.9f);
  enter(component<Goal>("Goal"), object("Hero"));
  EXPECT_EQ(heroOf().calls, (std::vector<std::string>{"knockback", "knockback", "stop"}));
}

TEST_F(KitSeamTest, DelayedEndingHappensOnceWhateverKillsTheHeroAgain) {
  loadLevel();
  manager().Respawn();
  manager().Respawn();  // a second kill inside the delay is the same death
  EXPECT_EQ(component<engine::Text>("Lives").text, "Lives x 0");
  // A single entry shows that the second Respawn did not run lifeLost again, just as the count
  // stopping at 0 shows that no second life was taken.
  EXPECT_EQ(heroOf().calls, (std::vector<std::string>{"play fall then climb"}));
  EXPECT_EQ(manager().lives(), 0);
  EXPECT_TRUE(object("Hero").activeSelf()) << "he stays in view while the death plays";

  // Both references are taken before the ending runs, so the later checks need no lookup once the
  // hero has been deactivated.
  engine::Object& hero = object("Hero");
  engine::Object& page = *manager().gameOverScreen;
  eng().runFrames(50);  // 0.83 s of game time
  EXPECT_FALSE(page.activeSelf());
  // Brings the total to 60 frames, 1.0 s, which is past the 0.9 s delay.
  eng().runFrames(10);
  EXPECT_TRUE(page.activeSelf());
  EXPECT_FALSE(hero.activeSelf());
  EXPECT_EQ(eng().timeScale(), 0);
}

// Calls load directly because loadLevel would add a hero and a manager. The visitor has the Player
// tag but no SeamHero, so the actors must cope with finding neither; the goal still counts as
// complete.
TEST_F(KitSeamTest, ActorsWithoutAHeroOrManagerDoNothing) {
  load("Level1.1", {zone("Spikes", {5, 0}, {{"type", "HurtPlayer"}, {"damageToGive", 1}}),
                    zone("Soldier", {9, 0}, {{"type", "Enemy"}}), zone("Goal", {12, 0}, {{"type", "Goal"}})});
  eng().runFrames(1);
  engine::Object& visitor = tagged("Player");
  enter(component<HurtPlayer>("Spikes"), visitor);
  enter(component<Enemy>("Soldier"), visitor);
  enter(component<Goal>("Goal"), visitor);
  EXPECT_TRUE(component<Goal>("Goal").levelComplete());
}

}  // namespace
