/*
 * Tests the hero's controls one rule at a time: button requests and locks, ducking, knock-back,
 * running, start-up, the energy bar, contacts and the pause pages. A typical test sets options,
 * builds a HeroLevel, lets it settle, calls a button or handler, runs frames of 1/60 s and reads
 * the state. The run factor and the energy belong to the class, not to one hero, and start-up
 * resets them. A test that needs its own value therefore sets it after the first frames, unless
 * the reset is what it checks.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "services/AdvoraExample.h"
#include "hero_fixture.h"

namespace {

using herotest::HeroLevel;
using herotest::HeroLevelOptions;
using herotest::Place;

// ---- requests from the buttons: in the air and on the ground -----------------

struct RequestCase {
  const char* name;
  std::function<void(Touch&)> press;
  Place place;
  const char* animation;  // what plays afterwards ("Raje Run": unchanged)
  // What waits behind the current animation. It is empty both when nothing changed and for the
  // jump and the duck, which queue no run at the press.
  std::vector<std::string> queue;
  std::vector<std::string> shown;   // objects visible after the frame
  std::vector<std::string> hidden;  // objects hidden after the frame
  // True asks for exactly one "sword" sound, in the ranged cases too; false asks for none.
  bool sound;
};
// gtest finds this by argument type and prints the case's name in a failure instead of its raw
// bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// Pairs each button on the ground with the same button in the air. In the air the animation stays
// as it was, yet the rest of the effect still happens, except for the jump's impulse: SwordInAir
// keeps "Raje Run" but shows SwordHit, hides HeroBody and plays the sound.
std::vector<RequestCase> requestCases() {
  auto jump = [](Touch& t) { t.Jump(); };
  auto sword = [](Touch& t) { t.Attack1(); };
  auto ranged = [](Touch& t) { t.Attack2(); };
  auto block = [](Touch& t) { t.Block(); };
  auto duck = [](Touch& t) { t.DuckArrow(); };
  return {
      {"JumpOnGround", jump, Place::Ground, "Raje Jump2", {}, {}, {"Jump"}, false},
      {"JumpInAir", jump, Place::Air, "Raje Run", {}, {}, {"Jump"}, false},
      {"SwordOnGround", sword, Place::Ground, "Raje Attack 1", {"Raje Run"}, {"SwordHit"}, {"HeroBody", "Attack1"}, true},
      {"SwordInAir", sword, Place::Air, "Raje Run", {}, {"SwordHit"}, {"HeroBody", "Attack1"}, true},
      {"RangedOnGround", ranged, Place::Ground, "Raje Attack2", {"Raje Run"}, {"RangedHit", "Bullet"}, {"HeroBody"}, true},
      {"RangedInAir", ranged, Place::Air, "Raje Run", {}, {"RangedHit", "Bullet"}, {"HeroBody"}, true},
      {"BlockOnGround", block, Place::Ground, "Raje Block", {"Raje Run"}, {"HeroBody"}, {}, false},
      {"BlockInAir", block, Place::Air, "Raje Run", {}, {"HeroBody"}, {}, false},
      {"DuckOnGround", duck, Place::Ground, "Raje Duck", {}, {}, {"HeroBody", "HitOver"}, false},
      {"DuckInAir", duck, Place::Air, "Raje Run", {}, {}, {"HeroBody", "HitOver"}, false},
  };
}

class RequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestTest, ActsAsTheHeroStandsAndClearsTheRequest) {
  const RequestCase& c = GetParam();
  HeroLevelOptions opt;
  opt.place = c.place;
  opt.bullets = 5;
  HeroLevel level(opt);
  level.settle();
  ASSERT_EQ(level.controls->onGround, c.place == Place::Ground);
  ASSERT_EQ(level.animation(), "Raje Run");
  // Sounds from settling must not count towards the one play expected below.
  level.audio().clearPlayed();
  float vyBefore = level.body->velocity().y;

  // The press only leaves a request; the single frame after it is what acts on it and clears it.
  c.press(*level.touch);
  level.eng().runFrames(1);

  EXPECT_EQ(level.animation(), c.animation);
  EXPECT_EQ(level.queued(), c.queue);
  for (auto& name : c.shown) {
    // A missing part has to stop the test here, because the next line dereferences the pointer.
    ASSERT_TRUE(level.part(name)) << name;
    EXPECT_TRUE(level.part(name)->activeSelf()) << name << " shown";
  }
  for (auto& name : c.hidden) {
    ASSERT_TRUE(level.part(name)) << name;
    EXPECT_FALSE(level.part(name)->activeSelf()) << name << " hidden";
  }
  EXPECT_EQ(level.audio().playCount("sword"), c.sound ? 1 : 0);
  Controls& h = *level.controls;
  // DuckBool is left out on purpose: a duck stays held until its release, so it is not used up in
  // one frame like these.
  EXPECT_FALSE(h.jump || h.Attack1bool || h.Attack1boo2 || h.BlockBool) << "requests are consumed";
  // The two velocity checks pick their case by name, so a case renamed in the table must be
  // renamed here too or its check is skipped.
  if (std::string(c.name) == "JumpOnGround") {
    EXPECT_GT(level.body->velocity().y, 7.0f);
  }
  if (std::string(c.name) == "JumpInAir") {
    EXPECT_FLOAT_EQ(level.body->velocity().y, vyBefore) << "no impulse in the air";
  }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Hero, RequestTest, ::testing::ValuesIn(requestCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Three requests are made before one frame, which must serve them all. The frames then add up to
// 35 (0.58 s), 38 (0.63 s) and 113 (1.88 s), on either side of the 0.6 s locks and past the 1.8 s
// ranged strike.
TEST(HeroButtons, HiddenButtonsAndStrikeObjectsComeBackOnTime) {
  HeroLevelOptions opt;
  opt.bullets = 3;
  HeroLevel level(opt);
  level.settle();
  level.touch->Jump();
  level.touch->Attack1();
  level.touch->Attack2();
  level.eng().runFrames(1);
  ASSERT_FALSE(level.jumpBtn->activeSelf());
  ASSERT_FALSE(level.attackBtn1->activeSelf());
  ASSERT_TRUE(level.playerhit->activeSelf());
  ASSERT_TRUE(level.playerhit2->activeSelf());

  level.eng().runFrames(34);  // 0.58 s
  EXPECT_FALSE(level.jumpBtn->activeSelf());
  level.eng().runFrames(3);  // past 0.6 s
  EXPECT_TRUE(level.jumpBtn->activeSelf());
  EXPECT_TRUE(level.attackBtn1->activeSelf());
  EXPECT_FALSE(level.playerhit->activeSelf());
  EXPECT_TRUE(level.playerhit2->activeSelf()) << "the ranged strike lasts 1.8 s";
  level.eng().runFrames(75);
  EXPECT_FALSE(level.playerhit2->activeSelf());
  EXPECT_TRUE(level.enmmyhit->activeSelf());
}

TEST(HeroButtons, PausedGameHoldsTheButtonLocks) {
  HeroLevel level;
  level.settle();
  level.touch->Jump();
  level.eng().runFrames(1);
  level.eng().setTimeScale(0);
  // Two seconds of frames, over three times the lock, during which scaled time stands still. The
  // 40 frames after the pause are 0.67 s, enough to run the lock out.
  level.eng().runFrames(120);
  EXPECT_FALSE(level.jumpBtn->activeSelf()) << "waits count scaled time";
  level.eng().setTimeScale(1);
  level.eng().runFrames(40);
  EXPECT_TRUE(level.jumpBtn->activeSelf());
}

TEST(HeroButtons, HidingTheHeroEndsHisRoutines) {
  HeroLevel level;
  level.settle();
  level.touch->Jump();
  level.eng().runFrames(1);
  EXPECT_GT(level.controls->runningRoutines(), 0);
  // Hiding him drops the routine that would bring the jump button back, and showing him again does
  // not start it anew, so even a full second later the button is hidden.
  level.hero->setActive(false);
  level.hero->setActive(true);
  level.eng().runFrames(60);
  EXPECT_FALSE(level.jumpBtn->activeSelf()) << "a hidden hero's buttons stay as they were";
}

TEST(HeroDuck, HeldDuckSetsThePoseOnceAndReleaseQueuesTheRun) {
  HeroLevel level;
  level.settle();
  level.touch->DuckArrow();
  level.eng().runFrames(1);
  auto entry = level.skeleton->state().current(0);
  ASSERT_TRUE(entry);
  ASSERT_EQ(entry->animation, "Raje Duck");
  level.eng().runFrames(30);
  // The name alone would not tell, since setting "Raje Duck" again gives the same name under a new
  // id.
  EXPECT_EQ(level.skeleton->state().current(0)->id, entry->id) << "held: set once";
  EXPECT_TRUE(level.controls->duckHeld());

  level.touch->ReleaseDuckArrow();
  level.eng().runFrames(1);
  EXPECT_EQ(level.animation(), "Raje Duck") << "the run waits for the end of the duck cycle";
  EXPECT_EQ(level.queued(), std::vector<std::string>{"Raje Run"});
  EXPECT_TRUE(level.enmmyhit->activeSelf());
  EXPECT_TRUE(level.hitover->activeSelf());
  level.eng().runFrames(30);
  EXPECT_EQ(level.animation(), "Raje Run");
}

// ---- knock-back --------------------------------------------------------------

struct KnockCase {
  const char* name;
  float scaleX;
  // Opposite in sign to scaleX: a hero with scale 1 is thrown at -4, one with scale -1 at 4.
  float expectedVx;
};
void PrintTo(const KnockCase& c, std::ostream* os) { *os << c.name; }

class KnockbackTest : public ::testing::TestWithParam<KnockCase> {};

TEST_P(KnockbackTest, ThrowsHimAgainstHisFacingForItsLength) {
  const KnockCase& c = GetParam();
  HeroLevelOptions opt;
  opt.place = Place::Air;  // no ground friction on the measured speed
  // The run speed must differ from the 4 of the knock-back, or the count below would take running
  // frames for knocked ones. The run goes to +3 whichever way he faces.
  opt.movespeed = 3;
  HeroLevel level(opt);
  level.hero->transform().setLocalScale({c.scaleX, 1, 1});
  level.settle();
  ASSERT_FLOAT_EQ(level.body->velocity().x, 3.0f);

  level.controls->knockbackPlayer();
  // Counts the frames that show the knock-back speed, out of 40 (0.67 s), so that the run is back
  // by the end. The range of 17 to 19 allows for frames and physics steps that do not line up.
  int knocked = 0;
  for (int step = 0; step < 40; ++step) {
    level.eng().runFrames(1);
    engine::Vec2 v = level.body->velocity();
    if (std::fabs(v.x - c.expectedVx) < 1e-4f) {
      ++knocked;
      EXPECT_NEAR(v.y, 2.0f, 1e-4f) << "fixed upward speed";
    }
  }
  // 0.3 s of knock-back = 15 physics steps of 0.02 s, about 18 frames of 1/60 s.
  EXPECT_GE(knocked, 17);
  EXPECT_LE(knocked, 19);
  EXPECT_FLOAT_EQ(level.body->velocity().x, 3.0f) << "the run resumes";
}

INSTANTIATE_TEST_SUITE_P(Hero, KnockbackTest,
                         ::testing::Values(KnockCase{"FacingRight", 1, -4}, KnockCase{"FacingLeft", -1, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeroKnockback, ASecondHurtRestartsTheFullLength) {
  HeroLevelOptions opt;
  opt.place = Place::Air;
  HeroLevel level(opt);
  level.settle();
  level.controls->knockbackPlayer();
  level.eng().runFrames(12);  // 0.2 s
  // About 0.1 s is left of the first 0.3 s. The second hurt must set the time back to 0.3 and not
  // add to it, which would give 0.4.
  EXPECT_LT(level.controls->knockbackLeft(), 0.15f);
  level.controls->knockbackPlayer();
  EXPECT_FLOAT_EQ(level.controls->knockbackLeft(), 0.3f);
  level.eng().runFrames(12);
  EXPECT_FLOAT_EQ(level.body->velocity().x, -4.0f) << "still knocked back 0.4 s after the first hurt";
}

TEST(HeroKnockback, AfterAKnockBackAHaltedHeroStands) {
  HeroLevelOptions opt;
  opt.place = Place::Air;
  opt.movespeed = 3;
  HeroLevel level(opt);
  level.settle();
  // Set after settling, because start-up puts the factor back to 1. The 30 frames below are 0.5 s,
  // well past the knock-back.
  Controls::move = 0;
  level.controls->knockbackPlayer();
  level.eng().runFrames(30);
  EXPECT_FLOAT_EQ(level.body->velocity().x, 0.0f);
}

TEST(HeroRun, RunsAtHisSpeedUntilTheRunFactorStopsHim) {
  HeroLevelOptions opt;
  opt.movespeed = 5;
  HeroLevel level(opt);
  level.settle(30);
  EXPECT_NEAR(level.body->velocity().x, 5.0f, 0.1f);  // ground friction acts within the step
  float x0 = level.hero->transform().position().x;
  level.eng().runFrames(60);
  EXPECT_NEAR(level.hero->transform().position().x - x0, 5.0f, 0.2f);
  Controls::move = 0;
  level.eng().runFrames(5);
  EXPECT_NEAR(level.body->velocity().x, 0.0f, 1e-4f);
  level.controls->setMove();
  level.eng().runFrames(5);
  EXPECT_NEAR(level.body->velocity().x, 5.0f, 0.1f);  // ground friction acts within the step
}

TEST(HeroStart, ResetsTheClassWideValuesAndThePages) {
  // Spoiled before the hero starts, as are the pages below, so that the values checked after the
  // first frame can only come from his start-up.
  Controls::move = 0;
  Controls::yakit = 3;
  HeroLevel level;
  level.pausePage->setActive(true);
  level.playBtn->setActive(true);
  level.pauseBtn->setActive(false);
  level.eng().runFrames(1);
  EXPECT_EQ(Controls::move, 1.0f);
  EXPECT_EQ(Controls::yakit, 265.0f);
  EXPECT_FALSE(level.pausePage->activeSelf());
  EXPECT_FALSE(level.playBtn->activeSelf());
  EXPECT_FALSE(level.howtoPage->activeSelf());
  EXPECT_TRUE(level.pauseBtn->activeSelf());
  EXPECT_EQ(level.trail->sortingLayerName, "Character");
  EXPECT_EQ(level.trail->sortingOrder, 5);
  EXPECT_EQ(level.eng().time().targetFrameRate, 60);
  EXPECT_EQ(level.controls->theLevelManager.get(), level.manager);
  EXPECT_EQ(Controls::skeletonAnimation.get(), level.skeleton);
}

TEST(HeroStart, MissingHowToPageIsAllowed) {
  HeroLevel level;
  // Cleared before the first frame, so start-up has to cope without the page as well as the two
  // calls below.
  level.controls->howtopage.reset();
  level.eng().runFrames(1);
  level.controls->howtoPageFun();
  EXPECT_EQ(level.eng().timeScale(), 0.0f);
  level.controls->howtoPausePlay();
  EXPECT_EQ(level.eng().timeScale(), 1.0f);
}

// ---- the energy bar ----------------------------------------------------------

struct EnergyCase {
  float yakit;
  bool green;
};
void PrintTo(const EnergyCase& c, std::ostream* os) { *os << "yakit " << c.yakit; }

class EnergyBarTest : public ::testing::TestWithParam<EnergyCase> {};

// The value is set after the first frame, since start-up would overwrite it with 265. The width
// equals the value, and green needs more than 50: 50.1 is still green, 50 is red.
TEST_P(EnergyBarTest, WidthFollowsTheValueAndTurnsRedAtFifty) {
  HeroLevel level;
  level.eng().runFrames(1);
  Controls::yakit = GetParam().yakit;
  level.eng().runFrames(1);
  EXPECT_EQ(level.energy->color, GetParam().green ? engine::Color::green() : engine::Color::red());
  EXPECT_NEAR(level.energy->size().x, GetParam().yakit, 1e-3f);
  EXPECT_NEAR(level.energy->size().y, 30.9f, 1e-3f);
}

// No name function is given, so the tests are numbered 0 to 3 and PrintTo shows the value.
INSTANTIATE_TEST_SUITE_P(Hero, EnergyBarTest,
                         ::testing::Values(EnergyCase{265, true}, EnergyCase{50.1f, true}, EnergyCase{50, false},
                                           EnergyCase{0, false}));

// ---- contacts -----------------------------------------------------------------

engine::Contact2D contactWith(engine::Object& other) {
  // Only the object is filled in, by pointer, so it must outlive the contact. The tests hand it
  // straight to the handler, with no physics involved.
  engine::Contact2D c;
  c.object = &other;
  return c;
}

TEST(HeroContacts, OnlyTheFirstEnemyContactShakesTheCamera) {
  HeroLevelOptions opt;
  opt.camaraShek = true;
  HeroLevel level(opt);
  level.settle();
  engine::Object& enemy = level.eng().createObject("Soldier");
  enemy.setTag("Enemy");

  level.controls->onTriggerEnter2D(contactWith(enemy));
  EXPECT_TRUE(level.shake->shaking);
  EXPECT_FALSE(level.controls->CamaraShek);
  EXPECT_EQ(level.animation(), "Raje Hit");
  EXPECT_EQ(level.queued(), std::vector<std::string>{"Raje Run"});
  EXPECT_FLOAT_EQ(Controls::yakit, 264.9f);

  // The first shake has to be over, or the last check could not tell a second shake from the
  // first. Each contact also takes 0.1 of energy: 265, 264.9, 264.8.
  level.eng().runFrames(40);
  ASSERT_FALSE(level.shake->shaking);
  level.controls->onTriggerEnter2D(contactWith(enemy));
  EXPECT_FALSE(level.shake->shaking) << "the second contact does not shake";
  EXPECT_NEAR(Controls::yakit, 264.8f, 1e-3f);
}

// In the air an enemy costs the same 0.1 but brings no hit animation. The run is set again
// instead, which only the new entry id shows.
TEST(HeroContacts, AnEnemyInTheAirRestartsTheRunLoop) {
  HeroLevelOptions opt;
  opt.place = Place::Air;
  HeroLevel level(opt);
  level.settle();
  auto before = level.skeleton->state().current(0)->id;
  engine::Object& enemy = level.eng().createObject("Soldier");
  enemy.setTag("Enemy");
  level.controls->onTriggerEnter2D(contactWith(enemy));
  EXPECT_EQ(level.animation(), "Raje Run");
  EXPECT_NE(level.skeleton->state().current(0)->id, before) << "set again, from its start";
  EXPECT_FLOAT_EQ(Controls::yakit, 264.9f);
}

TEST(HeroContacts, EnemyStrikeObjectsPlayTheHitReaction) {
  HeroLevel level;
  level.settle();
  engine::Object& zone = level.eng().createObject("Zone");
  zone.setTag("PlayerEnmmyhit");
  level.controls->onTriggerEnter2D(contactWith(zone));
  EXPECT_EQ(level.animation(), "Raje Hit");
  EXPECT_FLOAT_EQ(Controls::yakit, 265.0f);

  level.eng().runFrames(30);
  // Called on the class with no hero named, it must still reach this level's skeleton.
  Controls::PlayerHit();
  EXPECT_EQ(level.animation(), "Raje Hit");
  EXPECT_EQ(level.queued(), std::vector<std::string>{"Raje Run"});
}

// ---- the pause and how-to pages ----------------------------------------------

TEST(HeroPause, PauseShowsTheBannerAndFreezesResumeTakesItAway) {
  HeroLevel level;
  level.settle();
  level.controls->GamePauseStop();
  EXPECT_EQ(level.eng().timeScale(), 0.0f);
  EXPECT_TRUE(level.pausePage->activeSelf());
  EXPECT_TRUE(level.playBtn->activeSelf());
  EXPECT_FALSE(level.pauseBtn->activeSelf());
  EXPECT_EQ(level.ads().loadRequests(engine::AdKind::Banner), 1);
  EXPECT_EQ(level.ads().lastAdUnit(engine::AdKind::Banner), "test/banner");
  level.eng().runFrames(2);
  EXPECT_EQ(level.ads().visibleBanners(), 1) << "the banner shows while paused (real-time load)";

  level.controls->GamePausePlay();
  level.eng().runFrames(1);
  EXPECT_EQ(level.eng().timeScale(), 1.0f);
  EXPECT_FALSE(level.pausePage->activeSelf());
  EXPECT_FALSE(level.playBtn->activeSelf());
  EXPECT_TRUE(level.pauseBtn->activeSelf());
  EXPECT_EQ(level.ads().visibleBanners(), 0);
  EXPECT_FALSE(AdvoraExample::bannerView);
}

TEST(HeroPause, HomeAndRestartLeaveAtSpeedOne) {
  for (bool home : {true, false}) {
    HeroLevelOptions opt;
    // Restart must come back to this same name, while home goes to "World".
    opt.scene = "Level1.1";
    HeroLevel level(opt);
    level.settle();
    level.controls->GamePauseStop();
    level.eng().runFrames(1);
    if (home)
      level.controls->GamePauseHome();
    else
      level.controls->GamePauseRestart();
    EXPECT_EQ(level.eng().timeScale(), 1.0f);
    EXPECT_FALSE(AdvoraExample::bannerView) << "the banner goes with the pause";
    // The scene change takes effect in this frame, so the checks after it ask only the engine and
    // the ads, not the old scene's objects.
    level.eng().runFrames(1);
    EXPECT_EQ(level.eng().activeScene().name(), home ? "World" : "Level1.1");
    EXPECT_EQ(level.ads().visibleBanners(), 0);
  }
}

TEST(HeroPause, HowToPageFreezesAndItsButtonResumesAtOne) {
  HeroLevel level;
  level.settle();
  level.controls->howtoPageFun();
  EXPECT_TRUE(level.howtoPage->activeSelf());
  EXPECT_EQ(level.eng().timeScale(), 0.0f);
  level.controls->howtoPausePlay();
  EXPECT_FALSE(level.howtoPage->activeSelf());
  EXPECT_EQ(level.eng().timeScale(), 1.0f);
}

}  // namespace
