// The level actors: contact hazards, the pit, soldiers, movers, followers,
// arrows, the facing helper, spawners and the time-scale starter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actors/AIShoot.h"
#include "actors/AutoMoveRotateArrow.h"
#include "actors/EnmmyMove.h"
#include "actors/EnnmyR.h"
#include "actors/MovingPlatform.h"
#include "actors/ObjectMove.h"
#include "actors/StraightMovers.h"
#include "actors/TranslateBackForth.h"
#include "actors/timescale1.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics3d.h"
#include "engine/render/renderer.h"
#include "heroes/main/MainKit.h"
#include "game/level_fixture.h"

namespace {

using engine::Vec3;
using leveltest::hero;
using leveltest::Json;
using leveltest::zone;

// Path-based lookups shared by the suites below. A path may lead to a child, as in "Rail/Saw".
class ActorsTest : public leveltest::LevelFixture {
protected:
  // Matches on the type name string, so a parameterised case can pick its component from data. The
  // first match on the object wins. A missing one throws, because a reference leaves no way to
  // return nothing, and the message names both type and path.
  engine::Component& componentNamed(const std::string& path, const std::string& type) {
    for (auto& c : object(path).components())
      if (c->typeName() == type) return *c;
    throw std::runtime_error("no " + type + " on " + path);
  }
  // A LevelManager whose HealthCount reads 6 once a frame has run. The hazard tests do their sums
  // from that 6.
  static Json manager() {
    return {{"name", "Manager"}, {"components", {{{"type", "LevelManager"}, {"maxHealth", 6}}}}};
  }
  // Clip names in the order they were played. The list accumulates over a test, so checking that a
  // later step was silent means checking that its size did not grow.
  std::vector<std::string> played() const {
    std::vector<std::string> out;
    for (auto& p : eng_->subsystem<engine::Audio>()->played()) out.push_back(p.clip);
    return out;
  }
  Vec3 at(const std::string& path) { return object(path).transform().position(); }
  // Position relative to the parent, which differs from at() as soon as the parent is away from
  // the origin.
  Vec3 local(const std::string& path) { return object(path).transform().localPosition(); }
};

// ---- contact hazards -------------------------------------------------------

struct ContactCase {
  const char* type;
  const char* tag;
  // Zero means the hazard ignores this tag. Otherwise it equals the damageToGive of 2 set in the
  // test.
  int lossPerContact;
};

class ContactHazardTest : public ActorsTest, public ::testing::WithParamInterface<ContactCase> {};

// The contact is handed straight to the component, so tag and damage are tested apart from
// collision detection. For a loss of 2 the health goes 6, 4, 2.
TEST_P(ContactHazardTest, TakesHealthForItsOwnTagOnlyAndOnEveryContact) {
  const ContactCase& p = GetParam();
  load("Level1.1", {manager(), hero(), zone("Trap", {5, 0}, {{"type", p.type}, {"damageToGive", 2}})});
  eng().runFrames(1);
  auto& levelManager = component<LevelManager>("Manager");
  // Both later expectations subtract from 6, so a wrong starting value stops the test here instead
  // of showing up as a wrong loss.
  ASSERT_EQ(levelManager.HealthCount, 6);
  engine::Object& visitor = tagged(p.tag);
  enter(componentNamed("Trap", p.type), visitor);
  EXPECT_EQ(levelManager.HealthCount, 6 - p.lossPerContact);
  // No exit is reported between the two contacts. The hazard must therefore not depend on one, nor
  // remember whom it has already hurt.
  enter(componentNamed("Trap", p.type), visitor);
  EXPECT_EQ(levelManager.HealthCount, 6 - 2 * p.lossPerContact) << "a second contact hurts again";
}

// The two types listen to different tags: HurtPlayer to "Player", Cutter to "PlayerEnmmyhit". The
// generator joins type and tag into the test name, and gtest needs those names unique and made of
// letters, digits and underscores, so a new tag has to fit that too.
INSTANTIATE_TEST_SUITE_P(Tags, ContactHazardTest,
                         ::testing::Values(ContactCase{"HurtPlayer", "Player", 2}, ContactCase{"HurtPlayer", "PlayerEnmmyhit", 0},
                                           ContactCase{"HurtPlayer", "Enemy", 0}, ContactCase{"Cutter", "PlayerEnmmyhit", 2},
                                           ContactCase{"Cutter", "Player", 0}, ContactCase{"Cutter", "PlayerHit", 0}),
                         [](const auto& info) { return std::string(info.param.type) + "_" + info.param.tag; });

// Through real contacts: the hero's own object and his body object both enter
// each zone; the blade hears the body, the damage zone the hero.
TEST_F(ActorsTest, BladeAndDamageZoneHearTheirOwnPartOfTheHero) {
  // The zones are 15 units apart, so the hero is in one at a time and each loss of health can be
  // put down to one of them.
  load("Level1.1",
       {manager(), hero(),
        {{"name", "Blade"},
         {"position", {5, 0, 0}},
         {"components",
          {{{"type", "BoxCollider2D"}, {"isTrigger", true}},
           {{"type", "AudioSource"}, {"clip", "blade"}, {"playOnAwake", false}},
           {{"type", "Cutter"}, {"damageToGive", 2}, {"CutterSound", "Blade"}}}}},
        zone("Burn", {20, 0}, {{"type", "HurtPlayer"}, {"damageToGive", 1}})});
  // Zero is the value that lets sounds play; the next test stores 1 to silence the blade.
  prefs().setInt("SoundBoolean", 0);
  eng().runFrames(2);
  auto& levelManager = component<LevelManager>("Manager");

  // The hero is placed inside the zone rather than walked there, and the frames that follow give
  // physics time to report the overlap.
  object("Hero").transform().setPosition({5, 0, 0});
  eng().runFrames(3);
  // 6 - 2 = 4. If the blade answered to both the hero's object and his body object, this would be
  // 2.
  EXPECT_EQ(levelManager.HealthCount, 4);
  EXPECT_EQ(played(), std::vector<std::string>{"blade"});

  object("Hero").transform().setPosition({20, 0, 0});
  eng().runFrames(3);
  // 4 - 1 = 3: again one loss, although two objects enter the zone.
  EXPECT_EQ(levelManager.HealthCount, 3);
  EXPECT_EQ(played().size(), 1u) << "the damage zone plays nothing";
}

TEST_F(ActorsTest, BladeIsSilentWhileTheSoundSwitchIsOff) {
  // The blade needs no collider here because the contact is passed in by hand. With playOnAwake
  // off, any clip in played() could only come from the contact.
  load("Level1.1", {manager(), hero(),
                    {{"name", "Blade"},
                     {"components",
                      {{{"type", "AudioSource"}, {"clip", "blade"}, {"playOnAwake", false}},
                       {{"type", "Cutter"}, {"damageToGive", 1}, {"CutterSound", "Blade"}}}}}});
  prefs().setInt("SoundBoolean", 1);
  eng().runFrames(1);
  enter(componentNamed("Blade", "Cutter"), tagged("PlayerEnmmyhit"));
  // The switch silences the clip but not the damage: 6 - 1 = 5.
  EXPECT_EQ(component<LevelManager>("Manager").HealthCount, 5);
  EXPECT_TRUE(played().empty());
}

struct FlueCase {
  const char* tag;
  // Stored under "SoundBoolean": 0 lets the clip play, 1 mutes it.
  int soundSwitch;
  bool plays;
};

class FlueHitTest : public ActorsTest, public ::testing::WithParamInterface<FlueCase> {};

// The scene has no LevelManager, so the contact handler must get by with just its sound source.
TEST_P(FlueHitTest, PlaysForTheHeroWithSoundOn) {
  load("Level1.1", {{{"name", "Flue"},
                     {"components",
                      {{{"type", "AudioSource"}, {"clip", "flue"}, {"playOnAwake", false}},
                       {{"type", "FlueHit"}, {"FlueSound", "Flue"}}}}}});
  prefs().setInt("SoundBoolean", GetParam().soundSwitch);
  eng().runFrames(1);
  enter(componentNamed("Flue", "FlueHit"), tagged(GetParam().tag));
  EXPECT_EQ(played(), GetParam().plays ? std::vector<std::string>{"flue"} : std::vector<std::string>{});
}

// The first two cases differ only in the switch, the first and third only in the tag, so a failure
// points at one condition. Without a name generator the cases are numbered by position, and
// inserting one renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, FlueHitTest,
                         ::testing::Values(FlueCase{"Player", 0, true}, FlueCase{"Player", 1, false},
                                           FlueCase{"PlayerEnmmyhit", 0, false}));

// ---- the pit ---------------------------------------------------------------

class HazardTest : public ActorsTest {
protected:
  // The hero's description is changed before the load, since the body is built from it. The
  // checkpoint at (-3, 1, 0) and the pit at y = -10 are far enough apart that a return cannot be
  // mistaken for staying put.
  void SetUp() override {
    Json h = hero();
    h["fields"]["Body2D"]["gravityScale"] = 1;  // he keeps falling while he is away
    load("Level1.1", {manager(), h, {{"name", "Checkpoint"}, {"position", {-3, 1, 0}}},
                      zone("Pit", {0, -10}, {{"type", "Hazard"}, {"start", "Checkpoint"}, {"Explode", "Boom"}})});
    eng().runFrames(1);
  }
  engine::Component& pit() { return componentNamed("Pit", "Hazard"); }
  Controls& controls() { return component<Controls>("Hero"); }
  // Shown means that the renderer is on. The object stays active while hidden, so its body goes on
  // moving.
  bool heroShown() { return object("Hero").getComponent<engine::Renderer>()->enabled(); }
  // Frames until the hero's controller is back on (at most `limit`).
  int framesUntilBack(int limit) {
    // Counting begins at the call, so frames a test has run since the contact must be added to the
    // result.
    for (int i = 1; i <= limit; ++i) {
      eng().runFrames(1);
      if (controls().enabled()) return i;
    }
    // Minus one fails both kinds of check the callers make: a lower bound on the count, and a
    // plain "greater than zero".
    return -1;
  }
};

TEST_F(HazardTest, OtherTagsChangeNothing) {
  // "PlayerEnmmyhit" is the important one here: the hero's own body object carries it and must not
  // set off the pit.
  for (const char* tag : {"PlayerEnmmyhit", "Enemy", "Untagged"}) enter(pit(), tagged(tag));
  eng().runFrames(1);
  EXPECT_EQ(countNamed("Boom(Clone)"), 0);
  EXPECT_TRUE(controls().enabled());
  EXPECT_TRUE(heroShown());
}

// Follows one full cycle: the effects of the contact itself, the wait with the body still
// simulated, then the return.
TEST_F(HazardTest, HeroVanishesInAnExplosionAndReturnsToTheCheckpointASecondLater) {
  object("Hero").transform().setPosition({2, 0.5f, 0});
  component<engine::Body2D>("Hero").setVelocity({3, 0});
  // No frame runs between this contact and the checks below, so the explosion, the hiding and the
  // stop must all happen inside the contact handler and not in the routine's later steps.
  enter(pit(), object("Hero"));

  ASSERT_EQ(countNamed("Boom(Clone)"), 1);
  engine::Object* boom = eng().find("Boom(Clone)");
  ASSERT_NE(boom, nullptr);
  // The explosion appears where the hero was at the contact, not at the pit or the checkpoint.
  EXPECT_EQ(boom->transform().position(), Vec3(2, 0.5f, 0));
  EXPECT_FALSE(controls().enabled());
  EXPECT_FALSE(heroShown());
  // The sideways speed of 3 is cancelled at once, otherwise he would drift on unseen during the
  // wait.
  EXPECT_EQ(component<engine::Body2D>("Hero").velocity().x, 0);

  eng().runFrames(30);
  EXPECT_FALSE(controls().enabled());
  EXPECT_LT(component<engine::Body2D>("Hero").velocity().y, 0) << "gravity acts during the wait";

  // With the 30 frames already run, 28 to 32 more make 58 to 62 in all, which is one second at 60
  // frames per second with two frames of slack.
  int frames = framesUntilBack(40);
  EXPECT_GE(frames, 28);
  EXPECT_LE(frames, 32);
  EXPECT_EQ(at("Hero"), Vec3(-3, 1, 0));
  EXPECT_TRUE(heroShown());
  EXPECT_EQ(component<LevelManager>("Manager").HealthCount, 6) << "a pit takes no health";
}

// Each contact starts a wait of its own. Counted from the first contact, the returns come at about
// frames 60 and 90, because the second contact happens at frame 30.
TEST_F(HazardTest, SecondContactDuringTheWaitExplodesAgainAndReturnsTheHeroTwice) {
  enter(pit(), object("Hero"));
  eng().runFrames(30);
  enter(pit(), object("Hero"));
  EXPECT_EQ(countNamed("Boom(Clone)"), 2);

  ASSERT_GT(framesUntilBack(40), 0);
  EXPECT_EQ(at("Hero"), Vec3(-3, 1, 0));
  // Moved away at about frame 60, so the second return becomes visible. Only x is compared
  // afterwards, since gravity is free to change y.
  object("Hero").transform().setPosition({8, 0, 0});
  // About frame 85, just short of the second return; the ten frames below carry the test to about
  // 95, just past it.
  eng().runFrames(25);
  EXPECT_EQ(at("Hero").x, 8) << "the second wait is not over yet";
  eng().runFrames(10);
  EXPECT_EQ(at("Hero").x, -3) << "the second routine puts him back as well";
  EXPECT_TRUE(controls().enabled());
  EXPECT_TRUE(heroShown());
}

TEST_F(HazardTest, FallingIntoThePitThroughPhysicsExplodesOnce) {
  // Put in the middle of the pit, where both of his objects overlap it. Two explosions would mean
  // that the pit answers to both.
  object("Hero").transform().setPosition({0, -10, 0});
  eng().runFrames(3);
  EXPECT_EQ(countNamed("Boom(Clone)"), 1) << "his body object is not tagged \"Player\"";
  EXPECT_FALSE(controls().enabled());
}

// ---- soldiers --------------------------------------------------------------

TEST_F(ActorsTest, EnemyDrainsEnergyAndAGroundedOnePlaysTheHit) {
  // Builds a soldier with a skeleton. The animation given here is also the one a grounded soldier
  // has to go back to after its hit.
  auto soldier = [](const char* name, bool onGround, const char* animation) {
    return Json{{"name", name},
                {"components",
                 {{{"type", "SkeletonAnimation"}, {"skeleton", "raje"}, {"animation", animation}},
                  {{"type", "Enemy"}, {"onGround", onGround}}}}};
  };
  load("Level1.1", {hero(), soldier("Walker", true, "Raje Run"), soldier("Flyer", false, "Raje Jump2")});
  eng().runFrames(1);
  // yakit is a static member, not part of a scene object, so its starting value is checked before
  // the differences are measured.
  ASSERT_FLOAT_EQ(Controls::yakit, 265);

  enter(componentNamed("Walker", "Enemy"), tagged("PlayerEnmmyhit"));
  EXPECT_FLOAT_EQ(Controls::yakit, 265) << "only the hero's own object drains";

  enter(componentNamed("Walker", "Enemy"), object("Hero"));
  EXPECT_FLOAT_EQ(Controls::yakit, 265 - 0.1f);
  auto& walker = component<engine::SkeletonAnimation>("Walker").state();
  ASSERT_TRUE(walker.current(0));
  // The hit goes on track 0 without looping and the run is queued behind it. If it looped, or
  // nothing were queued, the soldier would not get back to running.
  EXPECT_EQ(walker.current(0)->animation, "Raje Hit");
  EXPECT_FALSE(walker.current(0)->loop);
  EXPECT_EQ(walker.queued(0), std::vector<std::string>{"Raje Run"});

  enter(componentNamed("Flyer", "Enemy"), object("Hero"));
  // Both soldiers draw on the same static value, so the second contact brings the total to 0.2.
  // Energy drains whether or not the soldier is grounded.
  EXPECT_FLOAT_EQ(Controls::yakit, 265 - 0.2f);
  auto& flyer = component<engine::SkeletonAnimation>("Flyer").state();
  // A soldier off the ground costs energy but keeps its own animation, with nothing queued behind
  // it.
  EXPECT_EQ(flyer.current(0)->animation, "Raje Jump2");
  EXPECT_TRUE(flyer.queued(0).empty());
}

TEST_F(ActorsTest, GroundedEnemyWithoutASkeletonIsRefusedByTheContentCheck) {
  // The scene is written and loaded in two steps because the refusal itself is the result being
  // tested.
  writeScene("Level1.1", {{{"name", "Walker"}, {"components", {{{"type", "Enemy"}, {"onGround", true}}}}}});
  EXPECT_FALSE(eng().loadSceneFile(dir_ / "scenes" / "Level1.1.json"));
  // The message has to name the object, so that whoever edits the level can find it.
  EXPECT_TRUE(engine::Log::contains("Walker"));
}

// ---- platforms and ping-pong -----------------------------------------------

class MovingPlatformTest : public ActorsTest {
protected:
  // The end points are fixed at x = 0 and x = 4, so a platform starting at 2 is halfway between
  // them. The mover sits on an object of its own and moves the platform by reference.
  void build(float platformX, float speed) {
    load("Level1.1", {{{"name", "Platform"},
                       {"position", {platformX, 0, 0}},
                       {"components", {{{"type", "Body2D"}, {"bodyType", "kinematic"}}, {{"type", "BoxCollider2D"}}}}},
                      {{"name", "A"}, {"position", {0, 0, 0}}},
                      {{"name", "B"}, {"position", {4, 0, 0}}},
                      {{"name", "Mover"},
                       {"components",
                        {{{"type", "MovingPlatform"},
                          {"platform", "Platform"},
                          {"startTransform", "A"},
                          {"endTransform", "B"},
                          {"platformSpeed", speed}}}}}});
  }
  MovingPlatform& mover() { return component<MovingPlatform>("Mover"); }
};

TEST_F(MovingPlatformTest, GoesToTheStartPointFirstThenShuttles) {
  build(2, 2);
  // Read before the test runs a frame: the first destination and heading are already set when the
  // scene has loaded.
  EXPECT_EQ(mover().currentDestination(), &object("A").transform());
  EXPECT_EQ(mover().heading(), Vec3(-1, 0, 0));
  // Half a second at 2 units per second takes the platform from 2 to 1.
  eng().runFrames(30);
  EXPECT_NEAR(at("Platform").x, 1, 0.1);

  eng().runFrames(40);  // reached A at about 1 s
  EXPECT_EQ(mover().currentDestination(), &object("B").transform());
  EXPECT_EQ(mover().heading(), Vec3(1, 0, 0));
  const float x = at("Platform").x;
  eng().runFrames(30);
  EXPECT_NEAR(at("Platform").x - x, 1, 0.1) << "2 units per second";

  // That makes 190 frames, or 3.17 s. The platform needs 1 s to reach A and 2 s more to reach B,
  // so it has just turned back and stands near 3.7. The upper bound leaves room for a small
  // overshoot at B.
  eng().runFrames(90);  // at B by about 3 s
  EXPECT_EQ(mover().currentDestination(), &object("A").transform());
  EXPECT_LE(at("Platform").x, 4.05f);
  EXPECT_GE(at("Platform").x, 3.5f);
}

// A platform that does not move never comes near its destination, so the switch that depends on
// arrival must not happen either, even over five seconds.
TEST_F(MovingPlatformTest, SpeedZeroNeverMovesNorSwitches) {
  build(2, 0);
  eng().runFrames(300);
  EXPECT_EQ(at("Platform"), Vec3(2, 0, 0));
  EXPECT_EQ(mover().currentDestination(), &object("A").transform());
}

class TranslateBackForthTest : public ActorsTest {
protected:
  // The given fields are merged over the bare type, so what a test leaves out keeps the
  // component's default. The parent stands at x = 10, which separates local from world
  // coordinates.
  void build(Json fields) {
    Json c = {{"type", "TranslateBackForth"}};
    c.update(fields);
    load("Level1.1", {{{"name", "Rail"},
                       {"position", {10, 0, 0}},
                       {"children", {{{"name", "Saw"}, {"components", Json::array({c})}}}}}});
  }
  TranslateBackForth& saw() { return component<TranslateBackForth>("Rail/Saw"); }
  Vec3 sawAt() { return local("Rail/Saw"); }
};

TEST_F(TranslateBackForthTest, RunsOutRestsAndReturnsLandingExactlyOnTheEnds) {
  // In frames: 3 of start-up, 60 for a leg, 30 of rest. The first leg ends at about 63, the rest
  // at 93, the way back at 153 and the second rest at 183. The checks fall at 32, 80, 122, 167 and
  // 207, each well inside its phase.
  build({{"pos1", {0, 0, 0}}, {"pos2", {4, 2, 0}}, {"lerpTime", 1}, {"waitTime", 0.5}});
  EXPECT_EQ(sawAt(), Vec3(0, 0, 0));
  eng().runFrames(32);  // 0.05 s start-up, then half a leg
  EXPECT_NEAR(sawAt().x, 2, 0.1);
  EXPECT_NEAR(sawAt().y, 1, 0.05);
  EXPECT_NEAR(at("Rail/Saw").x, 12, 0.1) << "the end points are relative to the parent";

  eng().runFrames(48);  // resting at pos2
  // An exact comparison: the last step of a leg must set the end point itself, not stop at the
  // nearest fraction a frame happened to reach.
  EXPECT_EQ(sawAt(), Vec3(4, 2, 0));
  eng().runFrames(42);  // rest over, halfway back
  EXPECT_NEAR(sawAt().x, 2, 0.1);
  eng().runFrames(45);  // resting at pos1
  EXPECT_EQ(sawAt(), Vec3(0, 0, 0));
  eng().runFrames(40);  // and out again
  EXPECT_GT(sawAt().x, 0.5f);
}

// Switching an object off ends its cycle partway. Switching it on must begin a fresh one without
// the old one continuing beside it.
TEST_F(TranslateBackForthTest, SwitchingTheObjectBackOnRestartsFromPos1) {
  build({{"pos1", {1, 0, 0}}, {"pos2", {5, 0, 0}}, {"lerpTime", 1}});
  eng().runFrames(40);
  ASSERT_GT(sawAt().x, 2);
  engine::Object& sawObject = object("Rail/Saw");
  sawObject.setActive(false);
  eng().runFrames(5);
  sawObject.setActive(true);
  // No frame has run since the object came back on, so the reset to pos1 belongs to the switching
  // on, not to the first update.
  EXPECT_EQ(sawAt(), Vec3(1, 0, 0));
  eng().runFrames(2);
  EXPECT_EQ(sawAt(), Vec3(1, 0, 0)) << "the start-up wait runs again";
  // 22 frames after the restart, 3 of them start-up, leaves 19 in the leg: 1 + 4 * 19 / 60 is
  // about 2.3, between the two bounds.
  eng().runFrames(20);
  EXPECT_GT(sawAt().x, 1);
  EXPECT_LT(sawAt().x, 3) << "one cycle, not two";
}

// A zero duration cannot be used to divide elapsed time. pos2 differs from pos1 on each axis, so
// even a single frame spent there would show.
TEST_F(TranslateBackForthTest, LerpTimeZeroNeverLeavesPos1) {
  build({{"pos1", {1, 1, 0}}, {"pos2", {4, 4, 4}}, {"lerpTime", 0}, {"waitTime", 0.2}});
  for (int i = 0; i < 180; ++i) {
    eng().runFrames(1);
    ASSERT_EQ(sawAt(), Vec3(1, 1, 0)) << "frame " << i;
  }
  // Standing still must not come from the routine having ended: the cycle stays alive and keeps
  // handing control back to the frame loop.
  EXPECT_GE(saw().runningRoutines(), 1) << "the cycle still runs";
}

TEST_F(TranslateBackForthTest, FrozenAxisKeepsTheValueItHasWhenTheStartUpEnds) {
  // With freezeY the y values of both end points, 1 and 5, are replaced by the object's own y.
  build({{"pos1", {0, 1, 0}}, {"pos2", {4, 5, 0}}, {"lerpTime", 1}, {"freezeY", true}});
  eng().runFrames(1);
  engine::Transform& t = object("Rail/Saw").transform();
  t.setLocalPosition({0, 3, 0});  // moved during the 0.05 s start-up
  // 100 frames cover the 3 of start-up and the whole 60-frame leg, so the largest x must reach the
  // end point exactly, frozen axis or not.
  float maxX = 0;
  for (int i = 0; i < 100; ++i) {
    eng().runFrames(1);
    ASSERT_EQ(sawAt().y, 3) << "frame " << i;
    maxX = std::max(maxX, sawAt().x);
  }
  // The frozen value is read when the start-up ends, not at creation: the y of 3 set in between
  // appears in both working end points.
  EXPECT_EQ(saw().nPos1, Vec3(0, 3, 0));
  EXPECT_EQ(saw().nPos2, Vec3(4, 3, 0));
  EXPECT_EQ(maxX, 4);
}

TEST_F(TranslateBackForthTest, UnscaledMoverRunsInPauseOnceTheStartUpHasEnded) {
  // Paused before the load, so no scaled time at all passes during the start-up wait.
  eng().setTimeScale(0);
  load("Level1.1", {{{"name", "Unscaled"},
                     {"components",
                      {{{"type", "TranslateBackForth"}, {"pos2", {4, 0, 0}}, {"useUnscaledTime", true}}}}},
                    {{"name", "Scaled"}, {"components", {{{"type", "TranslateBackForth"}, {"pos2", {4, 0, 0}}}}}}});
  eng().runFrames(60);
  EXPECT_EQ(local("Unscaled"), Vec3(0, 0, 0)) << "the start-up wait counts scaled time";

  eng().setTimeScale(1);
  // Four frames are just enough for the 3-frame start-up and a first step. After the new pause
  // only the unscaled mover should continue.
  eng().runFrames(4);
  eng().setTimeScale(0);
  const float unscaledX = local("Unscaled").x, scaledX = local("Scaled").x;
  ASSERT_GT(unscaledX, 0);
  eng().runFrames(30);
  // Half of a 4-unit leg in half a second, so a leg lasts one second when lerpTime is left out.
  EXPECT_NEAR(local("Unscaled").x - unscaledX, 2, 0.15) << "half a second of real time";
  EXPECT_EQ(local("Scaled").x, scaledX);
}

// ---- patrols and straight movers -------------------------------------------

TEST_F(ActorsTest, ObjectMoveStepsRightOnceThenPatrolsTheBandLeftOfItsStart) {
  // With a start at 3 and a range of 2, the patrol lies between 1 and 3. Only the first step goes
  // beyond the start, by one frame's travel.
  load("Level1.1", {{{"name", "Guard"},
                     {"position", {3, 0, 0}},
                     {"components", {{{"type", "ObjectMove"}, {"amounttomovex", 2}, {"speed", 1}}}}}});
  eng().runFrames(1);
  EXPECT_NEAR(at("Guard").x, 3 + 1.0f / 60, 1e-5);
  float minX = 3, maxX = 3;
  // The heading is sampled after the first step, so only changes from then on are counted as
  // turns.
  int turns = 0, lastFacing = component<ObjectMove>("Guard").heading();
  for (int i = 0; i < 600; ++i) {
    eng().runFrames(1);
    minX = std::min(minX, at("Guard").x);
    maxX = std::max(maxX, at("Guard").x);
    int f = component<ObjectMove>("Guard").heading();
    if (f != lastFacing) ++turns;
    lastFacing = f;
  }
  // The tolerance is a little over two steps of 1/60, as a turn may only be noticed after the
  // limit has been passed.
  EXPECT_NEAR(minX, 1, 0.04);
  EXPECT_NEAR(maxX, 3, 0.04);
  // Ten seconds at speed 1 over a band of 2 units gives a turn about every 2 s, so four is a
  // cautious lower limit.
  EXPECT_GE(turns, 4);
}

struct StraightCase {
  const char* type;
  float rotationZ;
  float xAfterOneSecond;  // at the default speed
};

class StraightMoverTest : public ActorsTest, public ::testing::WithParamInterface<StraightCase> {};

// The turned cases show that movement follows the object's own axis: half a turn about z changes
// +5 into -5. The y check has a tolerance because the sine of 180 degrees is not exactly zero in
// floating point.
TEST_P(StraightMoverTest, WalksAlongItsOwnXAtTheDefaultSpeed) {
  const StraightCase& p = GetParam();
  load("Level1.1", {{{"name", "Walker"}, {"rotation", p.rotationZ}, {"components", {{{"type", p.type}}}}}});
  eng().runFrames(60);
  EXPECT_NEAR(at("Walker").x, p.xAfterOneSecond, 1e-3);
  EXPECT_NEAR(at("Walker").y, 0, 1e-3);
}

// The signs do not follow the type names: unrotated, EnmmyMoveLeft goes towards +x and
// EnmmyMoveRight towards -x. The "_Turned" suffix keeps the names of the rotated cases unique.
INSTANTIATE_TEST_SUITE_P(Members, StraightMoverTest,
                         ::testing::Values(StraightCase{"StraightMove", 0, -1}, StraightCase{"EnmmyMoveLeft", 0, 5},
                                           StraightCase{"EnmmyMoveRight", 0, -5}, StraightCase{"EnmmyMoveLeft", 180, -5},
                                           StraightCase{"EnmmyMoveRight", 180, 5}),
                         [](const auto& info) {
                           return std::string(info.param.type) + (info.param.rotationZ != 0 ? "_Turned" : "");
                         });

// Needs no engine or scene, just the registry. If two of the movers shared one C++ type, the
// lookup by typeid would return the same name for both.
TEST(StraightMoverRegistry, EachMemberIsATypeOfItsOwn) {
  auto& r = engine::Registry::instance();
  ASSERT_NE(r.find("StraightMove"), nullptr);
  EXPECT_EQ(r.find(typeid(StraightMove))->name, "StraightMove");
  EXPECT_EQ(r.find(typeid(EnmmyMoveLeft))->name, "EnmmyMoveLeft");
  EXPECT_EQ(r.find(typeid(EnmmyMoveRight))->name, "EnmmyMoveRight");
}

// ---- followers -------------------------------------------------------------

struct FollowCase {
  float timeScale;
  bool moves;
};

class EnemyFollowXTest : public ActorsTest, public ::testing::WithParamInterface<FollowCase> {};

// Ten steps of 0.1 give 1.0, at time scale 2 just as at 1: the scale decides whether the hound
// steps, not how far.
TEST_P(EnemyFollowXTest, StepsOnlyAtTimeScaleOneOrMore) {
  load("Level1.1", {{{"name", "Target"}, {"position", {10, 0, 0}}},
                    {{"name", "Hound"}, {"components", {{{"type", "enemyfollowX"}, {"Character", "Target"}}}}}});
  eng().setTimeScale(GetParam().timeScale);
  eng().runFrames(10);
  EXPECT_NEAR(at("Hound").x, GetParam().moves ? 1.0f : 0.0f, 1e-4) << "0.1 per frame, not per second";
}

// 0.99 and 1 sit on either side of the threshold. 1.09 is the speed that timescale1 sets, so
// followers must move at it.
INSTANTIATE_TEST_SUITE_P(TimeScales, EnemyFollowXTest,
                         ::testing::Values(FollowCase{1, true}, FollowCase{1.09f, true}, FollowCase{2, true},
                                           FollowCase{0.99f, false}, FollowCase{0.3f, false}, FollowCase{0, false}));

// The target is 5 units away, 3 of them along x. A step of 0.1 along that line has an x part of
// 0.1 * 3 / 5 = 0.06, and the y part is dropped.
TEST_F(ActorsTest, EnemyFollowXStepShrinksWithTheHeightDifference) {
  load("Level1.1", {{{"name", "Target"}, {"position", {3, 4, 0}}},
                    {{"name", "Hound"}, {"components", {{{"type", "enemyfollowX"}, {"Character", "Target"}}}}}});
  eng().runFrames(1);
  EXPECT_NEAR(at("Hound").x, 0.06f, 1e-5);
  EXPECT_EQ(at("Hound").y, 0);
}

// Kite starts 10 units from its target in the plane, so one step of length 1 is (0.6, 0.8) and ten
// steps arrive. Its z goes to 0 in the first frame, whatever its own or its target's z.
TEST_F(ActorsTest, FollowObjectClosesAtMostOneUnitPerFrameOnTheZeroPlane) {
  load("Level1.1", {{{"name", "Far"}, {"position", {6, 8, 5}}},
                    {{"name", "Near"}, {"position", {20.5f, 0.25f, 0}}},
                    {{"name", "Kite"}, {"position", {0, 0, 3}}, {"components", {{{"type", "FollowObject"}, {"targ", "Far"}}}}},
                    {{"name", "Bat"}, {"position", {20, 0, 0}}, {"components", {{{"type", "FollowObject"}, {"targ", "Near"}}}}}});
  eng().runFrames(1);
  EXPECT_NEAR(at("Kite").x, 0.6f, 1e-5);
  EXPECT_NEAR(at("Kite").y, 0.8f, 1e-5);
  EXPECT_EQ(at("Kite").z, 0);
  // Bat is about 0.56 from its target, less than a full step, so it lands exactly on the target
  // instead of overshooting.
  EXPECT_EQ(at("Bat"), Vec3(20.5f, 0.25f, 0));
  eng().runFrames(9);
  EXPECT_NEAR(at("Kite").x, 6, 1e-4);
  EXPECT_NEAR(at("Kite").y, 8, 1e-4);
}

// ---- arrows ----------------------------------------------------------------

class ArrowTest : public ActorsTest {
protected:
  // Gravity is off, so the arrow component is the only source of movement. The rotation record
  // leaves out "space", which is allowed.
  void build(bool ignoreTimescale, bool withBody = true) {
    Json comps = Json::array();
    if (withBody) comps.push_back({{"type", "Body3D"}, {"useGravity", false}});
    comps.push_back({{"type", "AutoMoveRotateArrow"},
                     {"moveUnitsPerSecond", {{"value", {1, 0, 0}}, {"space", "world"}}},
                     {"rotateDegreesPerSecond", {{"value", {0, 0, 90}}}},
                     {"ignoreTimescale", ignoreTimescale}});
    load("Range", {{{"name", "Arrow"}, {"components", comps}}});
  }
  float angleZ() { return object("Arrow").transform().eulerAngles().z; }
};

TEST_F(ArrowTest, FliesAndSpinsAtItsRatesInScaledTime) {
  build(false);
  eng().runFrames(60);
  EXPECT_NEAR(at("Arrow").x, 1, 1e-3);
  EXPECT_NEAR(angleZ(), 90, 0.1);
  // At half speed another 60 frames add only 0.5, taking x from 1 to 1.5.
  eng().setTimeScale(0.5f);
  eng().runFrames(60);
  EXPECT_NEAR(at("Arrow").x, 1.5f, 1e-3);
}

TEST_F(ArrowTest, IgnoringTheTimeScaleItFliesInPause) {
  build(true);
  eng().setTimeScale(0);
  eng().runFrames(60);
  EXPECT_NEAR(at("Arrow").x, 1, 1e-3);
}

// A kinematic body is what makes the arrow count as stuck. Elapsed real time is measured from the
// last step actually taken, so time spent stuck is not lost but added to the next step.
TEST_F(ArrowTest, StuckArrowStandsStillAndCatchesUpOnTheFirstFreeFrame) {
  build(true);
  // One free frame first, so that the period measured below starts from a real step.
  eng().runFrames(1);
  const float x0 = at("Arrow").x;
  component<engine::Body3D>("Arrow").setIsKinematic(true);
  eng().runFrames(30);
  EXPECT_EQ(at("Arrow").x, x0);
  component<engine::Body3D>("Arrow").setIsKinematic(false);
  eng().runFrames(1);
  // 30 stuck frames plus the free one: 31/60 of a second at 1 unit per second.
  EXPECT_NEAR(at("Arrow").x - x0, 31.0f / 60, 1e-3) << "one step covering the whole stuck period";
}

// The body is what the arrow moves through, so an arrow without one stays where it is and does not
// fail.
TEST_F(ArrowTest, WithoutABodyItNeverMoves) {
  build(false, false);
  eng().runFrames(60);
  EXPECT_EQ(at("Arrow"), Vec3(0, 0, 0));
}

TEST_F(ArrowTest, MotionRecordRefusesUnknownKeysAndBadSpaces) {
  // One bad record for each rule: an unknown key, a space that is not accepted, and an array where
  // an object is expected.
  for (Json bad : {Json{{"value", {1, 0, 0}}, {"speed", 2}}, Json{{"space", "local"}}, Json::array({1, 0, 0})}) {
    // Cleared in each round, otherwise the message from an earlier record would satisfy the check
    // for this one.
    engine::Log::clear();
    writeScene("Range", {{{"name", "Arrow"}, {"components", {{{"type", "AutoMoveRotateArrow"}, {"moveUnitsPerSecond", bad}}}}}});
    EXPECT_FALSE(eng().loadSceneFile(dir_ / "scenes" / "Range.json")) << bad.dump();
    EXPECT_TRUE(engine::Log::contains("moveUnitsPerSecond")) << bad.dump();
  }
}

// ---- facing ----------------------------------------------------------------

struct FacingCase {
  float x;
  float scaleX;
};

class AIShootTest : public ActorsTest, public ::testing::WithParamInterface<FacingCase> {};

// The x scale starts at 2 and ends at 1 or -1, so it is replaced and not merely given a sign. The
// y and z scales are kept.
TEST_P(AIShootTest, MirrorsTheScaleToFaceItsTarget) {
  load("Level1.1", {{{"name", "Target"}, {"position", {5, 0, 0}}},
                    {{"name", "Archer"},
                     {"position", {GetParam().x, 0, 0}},
                     {"scale", {2, 3, 4}},
                     {"components", {{{"type", "AIShoot"}, {"Valtry", "Target"}}}}}});
  eng().runFrames(1);
  EXPECT_EQ(object("Archer").transform().localScale(), Vec3(GetParam().scaleX, 3, 4));
}

// Standing level with the target counts as being to its right: x = 5 gives 1, the same as 5.1.
INSTANTIATE_TEST_SUITE_P(Sides, AIShootTest,
                         ::testing::Values(FacingCase{4.9f, -1}, FacingCase{5, 1}, FacingCase{5.1f, 1}));

TEST_F(ActorsTest, AIShootFlipTakesAnyValueAndDestroySelfRemovesTheObject) {
  load("Level1.1", {{{"name", "Archer"}, {"components", {{{"type", "AIShoot"}}}}}});
  auto& shooter = component<AIShoot>("Archer");
  // The value is written to the x scale as it is, without being reduced to a sign.
  shooter.FLip(-2.5f);
  EXPECT_EQ(object("Archer").transform().localScale().x, -2.5f);
  // The object is gone once the next frame has run, and the shooter reference must not be used
  // after that.
  shooter.destroySelf();
  eng().runFrames(1);
  EXPECT_EQ(eng().find("Archer"), nullptr);
}

// ---- spawners --------------------------------------------------------------

TEST_F(ActorsTest, EnmmyMoveSpawnsAtThreeEightAndThirteenSeconds) {
  // The first copy comes after 3 s and the others 5 s apart. The gate stands away from the spawn
  // point and is rotated, so the test can tell which of the two supplies position and which
  // rotation.
  load("Level1.1", {{{"name", "Gate"},
                     {"rotation", 30},
                     {"components", {{{"type", "EnmmyMove"}, {"enemies", Json::array({"Soldier"})}, {"enposition", {7, 1, 0}}}}}}});
  // Runs the engine forward to the given time and never back, so calls must use rising times. The
  // 0.05 s on either side of each spawn is three frames.
  auto countAt = [&](double seconds) {
    while (eng().time().time < seconds) eng().runFrames(1);
    return countNamed("Soldier(Clone)");
  };
  EXPECT_EQ(countAt(2.95), 0);
  EXPECT_EQ(countAt(3.05), 1);
  EXPECT_EQ(countAt(7.95), 1);
  EXPECT_EQ(countAt(8.05), 2);
  EXPECT_EQ(countAt(12.95), 2);
  EXPECT_EQ(countAt(13.05), 3);
  engine::Object* first = eng().find("Soldier(Clone)");
  ASSERT_NE(first, nullptr);
  // The position comes from enposition, the rotation from the gate itself.
  EXPECT_EQ(first->transform().position(), Vec3(7, 1, 0));
  EXPECT_NEAR(first->transform().eulerAngles().z, 30, 1e-3);
}

// Twenty seconds is longer than the first spawn time of EnmmyMove and the longest default wait of
// EnnmyR, so both come due at least once with an empty list.
TEST_F(ActorsTest, SpawnersWithoutTemplatesSpawnNothing) {
  load("Level1.1", {{{"name", "Gate"}, {"components", {{{"type", "EnmmyMove"}}}}},
                    {{"name", "Cave"}, {"components", {{{"type", "EnnmyR"}}}}}});
  eng().runFrames(60 * 20);
  int copies = 0;
  eng().forEachObject([&](engine::Object& o) { copies += o.name().find("(Clone)") != std::string::npos; });
  EXPECT_EQ(copies, 0);
}

TEST_F(ActorsTest, EnnmyRWaitsANewRandomDelayForEachCopy) {
  load("Level1.1", {{{"name", "Cave"},
                     {"position", {-4, 2, 0}},
                     {"components", {{{"type", "EnnmyR"}, {"enemies", {"Soldier", "Hound"}}}}}}});
  // A spawn is noticed by a growing count of copies, checked each frame, so the times are accurate
  // to one frame.
  std::vector<double> spawnTimes;
  int seen = 0;
  int soldiers = 0, hounds = 0;
  while (eng().time().time < 200) {
    eng().runFrames(1);
    int n = countNamed("Soldier(Clone)") + countNamed("Hound(Clone)");
    ASSERT_LE(n - seen, 1) << "one copy at a time";
    if (n > seen) spawnTimes.push_back(eng().time().time);
    seen = n;
  }
  soldiers = countNamed("Soldier(Clone)");
  hounds = countNamed("Hound(Clone)");
  // The longest cycle is just over 15 s, and 200 / 15.03 is about 13.3, so 13 copies are certain
  // even if every wait is the longest.
  ASSERT_GE(spawnTimes.size(), 13u);
  double last = 0;
  std::vector<double> gaps;
  for (double t : spawnTimes) {
    // The first gap is counted from time zero, so the wait before the first copy has to respect
    // the limits too.
    gaps.push_back(t - last);
    last = t;
  }
  for (double g : gaps) {
    EXPECT_GE(g, 5 - 1e-6);
    EXPECT_LE(g, 15 + 2.0 / 60);  // the next cycle starts in the following frame
  }
  // Limits alone would also accept one delay drawn once and reused. A spread of more than 2 s
  // within a range of 10 rules that out.
  EXPECT_GT(*std::max_element(gaps.begin(), gaps.end()) - *std::min_element(gaps.begin(), gaps.end()), 2)
      << "each wait is drawn anew";
  EXPECT_GT(soldiers, 0);
  EXPECT_GT(hounds, 0);
  EXPECT_EQ(eng().find("Soldier(Clone)")->transform().position(), Vec3(-4, 2, 0));
}

TEST_F(ActorsTest, EnnmyRSpawnsAgainAfterItsObjectWasSwitchedOffMidWait) {
  // Equal limits turn the random wait into exactly 1 s, or 60 frames.
  load("Level1.1", {{{"name", "Cave"},
                     {"components", {{{"type", "EnnmyR"}, {"minTime", 1}, {"maxTime", 1}, {"enemies", Json::array({"Soldier"})}}}}}});
  eng().runFrames(30);
  // Confirms that the object is switched off in the middle of a wait. If this pending state
  // outlived the interrupted wait, no further copy would ever be started.
  ASSERT_TRUE(component<EnnmyR>("Cave").spawnPending());
  engine::Object& cave = object("Cave");
  cave.setActive(false);
  eng().runFrames(60);
  cave.setActive(true);
  // A new full wait of 60 frames fits in once, with ten to spare. Exactly one copy also shows that
  // the interrupted wait does not deliver a second.
  eng().runFrames(70);
  EXPECT_EQ(countNamed("Soldier(Clone)"), 1);
}

// ---- normal speed ----------------------------------------------------------

TEST_F(ActorsTest, TimeScaleStarterPutsALevelAtNormalSpeedAtCreation) {
  // Set before the load, and no frame runs afterwards, so the new scale can only come from the
  // component's creation.
  eng().setTimeScale(0);
  load("Level1.1", {{{"name", "Speed"}, {"components", {{{"type", "timescale1"}}}}}});
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
}

}  // namespace
