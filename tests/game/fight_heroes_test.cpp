// The two sword-fight heroes: the defender's three strikes, his power timer,
// his survival bar and its win; the patta warrior's fatal blow; the two kits'
// level managers ending a life once; and the small walkers Controls6 and Touch6.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "actors/Fighters.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/fight_fixture.h"
#include "heroes/defender/Goal4.h"
#include "heroes/main/Controls.h"
#include "heroes/patta/Controls6.h"
#include "heroes/patta/Touch6.h"

namespace {

using fighttest::Json;

// Buttons and pages can be bare objects here, because the tests read only whether they are
// switched on.
Json plain(const std::string& name, bool active = true) { return {{"name", name}, {"active", active}}; }

// Sets up the defender with the buttons, bar and pages that his component switches by name. The
// tests set his request flags or call him directly, run a counted number of frames, and read which
// objects are on and which animation plays.
class Defender : public fighttest::FightFixture {
protected:
  // The scene has no ground, so gravity is set to zero to keep the hero in place. Objects in
  // `extra` are added before the load, and one frame is run so that components have started when
  // the test begins.
  void loadStand(Json extra = Json::array()) {
    Json objects = {
        {{"template", "DefenderHero"},
         {"name", "Hero"},
         {"fields",
          {{"Controls3",
            {{"actionbtn1", "Strike1"}, {"actionbtn2", "Strike2"}, {"dualstrikePower", "Power"}, {"howtoPageLoad", "Help"},
             {"yakıtresmi", "Bar"}}},
           {"Body2D", {{"gravityScale", 0}}}}}},
        plain("Strike1"), plain("Strike2"), plain("Power"), plain("Help"),
        {{"name", "Bar"}, {"components", {{{"type", "Image"}}}}},
        {{"name", "Manager"},
         {"components", {{{"type", "LevelManager3"}, {"maxHealth", 6}, {"liveText", "Lives"}, {"gameOverScreen", "Over"}}}}},
        {{"name", "Lives"}, {"components", {{{"type", "Text"}, {"text", "Lives x 1"}}}}},
        plain("Over", false)};
    for (auto& o : extra) objects.push_back(o);
    load("Level1.1", objects);
    eng().runFrames(1);
  }
  Controls3& hero() { return component<Controls3>("Hero"); }
  bool shown(const std::string& path) { return any(path).activeSelf(); }
};

// The first three flags are the strikes requested in the same frame; the last two are the zones
// expected to be on.
struct StrikeCase {
  bool one, two, power;
  const char* animation;
  bool right, left;
};
void PrintTo(const StrikeCase& c, std::ostream* os) { *os << c.one << c.two << c.power; }

class DefenderStrikes : public Defender, public ::testing::WithParamInterface<StrikeCase> {};

// One frame takes the request and 56 more make 57, or 0.95 s, just past the 0.9 s for which the
// zones stay.
TEST_P(DefenderStrikes, ShowTheirZonesForNineTenthsOfASecond) {
  const StrikeCase& c = GetParam();
  loadStand();
  // The power timer has not offered its button yet, so the test switches it on to see whether a
  // strike hides it.
  any("Power").setActive(true);
  hero().Attack1bool = c.one;
  hero().Attack1boo2 = c.two;
  hero().Attack3bool = c.power;
  eng().runFrames(1);
  EXPECT_FALSE(hero().Attack1bool || hero().Attack1boo2 || hero().Attack3bool) << "each request is taken";
  EXPECT_EQ(current("Hero"), c.animation);
  EXPECT_EQ(queued("Hero").back(), "ideal 1");
  EXPECT_EQ(shown("Hero/StrikeRight"), c.right);
  EXPECT_EQ(shown("Hero/StrikeLeft"), c.left);
  EXPECT_FALSE(shown("Hero/Guard"));
  EXPECT_EQ(shown("Strike1"), !c.one);
  EXPECT_EQ(shown("Strike2"), !c.two);
  EXPECT_EQ(shown("Power"), !c.power);
  eng().runFrames(56);  // 0.95 s
  EXPECT_FALSE(shown("Hero/StrikeRight"));
  EXPECT_FALSE(shown("Hero/StrikeLeft"));
  EXPECT_TRUE(shown("Hero/Guard"));
  EXPECT_TRUE(shown("Strike1"));
  EXPECT_TRUE(shown("Strike2"));
  EXPECT_EQ(shown("Power"), !c.power) << "the power timer, not the strike, brings its button back";
}

// Requests in one frame add up their zones, but the animation goes to the last in the order one,
// two, power. One and two together therefore play "right attack" with both zones on.
INSTANTIATE_TEST_SUITE_P(Fight, DefenderStrikes,
                         ::testing::Values(StrikeCase{true, false, false, "left attack", true, false},
                                           StrikeCase{false, true, false, "right attack", false, true},
                                           StrikeCase{false, false, true, "power attack", true, true},
                                           StrikeCase{true, true, false, "right attack", true, true},
                                           StrikeCase{true, true, true, "power attack", true, true}));

// Ten seconds are 600 frames. With the frame from `loadStand`, 591 have run when the button must
// still be hidden and 603 when it must be shown.
TEST_F(Defender, OffersThePowerStrikeEveryTenSecondsOfPlay) {
  loadStand();
  EXPECT_FALSE(shown("Power"));
  eng().runFrames(590);
  EXPECT_FALSE(shown("Power"));
  eng().runFrames(12);
  EXPECT_TRUE(shown("Power"));
  hero().Attack3bool = true;
  eng().runFrames(1);
  EXPECT_FALSE(shown("Power"));
  // Frozen under the help page the timer stands still.
  hero().howtoPageFun();
  // 700 frames would be more than the full ten seconds, so a timer that ignored the freeze would
  // bring the button back here.
  eng().runFrames(700);
  EXPECT_FALSE(shown("Power"));
  hero().howtoPausePlay();
  // Closing the help page sets the scale to 1, so the next 600 frames are again ten seconds of
  // play.
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.0f);
  eng().runFrames(600);
  EXPECT_TRUE(shown("Power"));
}

TEST_F(Defender, TheBarRunsOutFrameByFrameAndWinsHalfASecondLater) {
  loadStand({plain("Levelup"), {{"name", "Goal"}, {"components", {{{"type", "Goal4"}, {"Levelup", "Levelup"}}}}}});
  // The object is created switched on, so it is `Goal4` that has hidden it during the first frame.
  EXPECT_FALSE(shown("Levelup"));
  const float start = Controls3::yakit;
  eng().runFrames(10);
  // The bar loses 0.1 in every frame that the game runs, so ten frames take 1.0. The image is
  // drawn before the drop and stays one step, 0.1, wider than the value.
  EXPECT_NEAR(Controls3::yakit, start - 1.0f, 1e-3f);
  EXPECT_NEAR(component<engine::Image>("Bar").size().x, Controls3::yakit + 0.1f, 1e-3f) << "the bar is drawn before it drops";

  Controls3::yakit = 0.25f;
  eng().runFrames(3);  // 0.15, 0.05, -0.05: run out
  // These 28 frames end 0.467 s after the bar ran out, still short of the half second; the four
  // below bring it to 0.533 s.
  eng().runFrames(28);
  EXPECT_FALSE(shown("Levelup"));
  EXPECT_GT(eng().timeScale(), 0.0f);
  eng().runFrames(4);
  EXPECT_TRUE(shown("Levelup"));
  EXPECT_EQ(eng().timeScale(), 0.0f);
  EXPECT_TRUE(component<Goal4>("Goal").won());
}

TEST_F(Defender, WaitingUnderTheHelpPageWinsNothing) {
  loadStand({plain("Levelup"), {{"name", "Goal"}, {"components", {{{"type", "Goal4"}, {"Levelup", "Levelup"}}}}}});
  // A value of 1.0 is gone after about ten frames of play, so the 300 frozen frames would win many
  // times over if the clock did not stop.
  Controls3::yakit = 1.0f;
  hero().howtoPageFun();
  EXPECT_TRUE(shown("Help"));
  eng().runFrames(300);
  EXPECT_FLOAT_EQ(Controls3::yakit, 1.0f) << "a frozen game keeps its clock";
  EXPECT_FALSE(shown("Levelup"));
  hero().howtoPausePlay();
  // About ten frames empty the bar and thirty more make up the half second, so 50 leave some room.
  eng().runFrames(50);
  EXPECT_TRUE(shown("Levelup"));
}

TEST_F(Defender, AKillPlaneEndsTheStandAtFullHealth) {
  loadStand();
  engine::Object& plane = tagged("KillPlane");
  // The contact is filled in by hand and passed straight to the handler, so no physics step is
  // needed; only its object is set.
  engine::Contact2D contact;
  contact.object = &plane;
  hero().onTriggerEnter2D(contact);
  EXPECT_EQ(component<engine::Text>("Lives").text, "Lives x 0");
  EXPECT_EQ(current("Hero"), "hit2");
}

// The delay between the death and the game-over page differs by kit: 54 frames are 0.9 s and 12
// are 0.2 s.
struct EndCase {
  const char* kit;
  int framesBeforePage;  // at 1/60 s
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.kit; }

class KitEndings : public fighttest::FightFixture, public ::testing::WithParamInterface<EndCase> {};

// After the fatal damage the hero is killed twice more inside the delay, by `Respawn` and by
// further damage. Only one life may be taken, and the page must come on the first death's
// schedule.
TEST_P(KitEndings, ALifeEndsOnceHowEverOftenTheHeroIsKilledMeanwhile) {
  const EndCase& c = GetParam();
  const bool defender = std::string(c.kit) == "LevelManager3";
  load("Level1.1", {{{"template", defender ? "DefenderHero" : "PattaHero"},
                     {"name", "Hero"},
                     {"fields", {{"Body2D", {{"gravityScale", 0}}}}}},
                    {{"name", "Manager"},
                     {"components", {{{"type", c.kit}, {"maxHealth", 2}, {"liveText", "Lives"}, {"gameOverScreen", "Over"}}}}},
                    {{"name", "Lives"}, {"components", {{{"type", "Text"}, {"text", "Lives x 1"}}}}}, plain("Over", false)});
  eng().runFrames(1);
  engine::Object& hero = object("Hero");
  // Both managers are driven through their shared `LevelFlow` base. The manager object is declared
  // with a single component, so the first in the list is the one wanted.
  auto* flow = dynamic_cast<LevelFlow*>(object("Manager").getComponents<engine::Component>()[0]);
  ASSERT_NE(flow, nullptr);
  flow->HurtPlayer(2);
  eng().runFrames(1);  // health 0: the manager's own death
  flow->Respawn();     // and a kill plane inside the delay
  flow->HurtPlayer(5);
  eng().runFrames(1);
  EXPECT_EQ(component<engine::Text>("Lives").text, "Lives x 0") << "not Lives x -1";
  EXPECT_EQ(current("Hero"), defender ? "hit2" : "Vil patta hit");
  if (!defender) {
    EXPECT_TRUE(Controls5::isDead);
  }
  EXPECT_TRUE(hero.activeSelf()) << "he falls in view";
  // Two frames have already run since the damage, so this stops two frames before the delay is up.
  // The six below end four frames after it: for 12 frames, the checks fall at 10 and 16.
  eng().runFrames(c.framesBeforePage - 4);
  EXPECT_FALSE(any("Over").activeSelf());
  eng().runFrames(6);
  EXPECT_TRUE(any("Over").activeSelf());
  EXPECT_FALSE(hero.activeSelf());
  EXPECT_EQ(eng().timeScale(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Fight, KitEndings, ::testing::Values(EndCase{"LevelManager3", 54}, EndCase{"LevelManager4", 12}),
                         [](const auto& info) { return std::string(info.param.kit); });

// Places the patta warrior on real ground with a foe to the right and drives him with key presses,
// so the path from key to movement is tested as well.
class Patta : public fighttest::FightFixture {
protected:
  // The ground box is 1 high and offset by -0.5, which puts its top at y = 0. The hero starts 0.05
  // above it and gets five frames to settle. The foe at x = 6 is well beyond the two units that
  // the walking test covers.
  void loadWarrior() {
    load("Level1.1", {{{"template", "PattaHero"},
                       {"name", "Hero"},
                       {"position", {0, 0.05, 0}},
                       {"fields", {{"Controls5", {{"go", {"Buttons/Left", "Buttons/Jump"}}, {"attackBtn", "Attack"}}}}}},
                      {{"name", "Buttons"}, {"children", {plain("Left"), plain("Jump")}}},
                      plain("Attack"),
                      {{"name", "Manager"}, {"components", {{{"type", "LevelManager4"}, {"maxHealth", 6}}}}},
                      {{"name", "Ground"},
                       {"tag", "Ground"},
                       {"layer", "Ground"},
                       {"components", {{{"type", "BoxCollider2D"}, {"size", {40, 1}}, {"offset", {0, -0.5}}}}}},
                      fighter("Foe", "vilsword", {{{"type", "villan1PL"}, {"damageToGive", 1}}}, {6, 0})});
    eng().runFrames(5);
  }
  Controls5& hero() { return component<Controls5>("Hero"); }
  engine::Input& input() { return *eng().subsystem<engine::Input>(); }
};

TEST_F(Patta, OneBlowFreezesHimAndHidesHisButtonsWhateverHealthIsLeft) {
  loadWarrior();
  // The reference is taken while the button is still on, since a lookup by path may not find it
  // once it is hidden.
  engine::Object& left = object("Buttons/Left");
  EXPECT_TRUE(left.activeSelf());
  enter(*object("Foe").getComponent<villan1PL>(), tagged("PlayerEnmmyhit"));
  EXPECT_TRUE(Controls5::isDead);
  // The blow takes 1 of 6, so five are left although he is dead: the hit itself is fatal, not the
  // health count.
  EXPECT_EQ(component<LevelManager4>("Manager").HealthCount, 5);
  EXPECT_EQ(current("Hero"), "Vil patta hit");
  eng().runFrames(2);
  EXPECT_FALSE(left.activeSelf());
  EXPECT_FALSE(any("Buttons/Jump").activeInHierarchy());
  // With simulation off, the body is no longer moved by physics, which is why the keys below
  // cannot shift it.
  EXPECT_FALSE(hero().rb->simulated());

  // Neither the relay's keys nor the arrows move the frozen body.
  const float x = object("Hero").transform().position().x;
  for (engine::Key k : {engine::Key::L, engine::Key::J, engine::Key::Right, engine::Key::Left}) {
    input().pressKey(k);
    eng().runFrames(20);
    input().releaseKey(k);
    eng().runFrames(1);
  }
  // K is the strike key, as the next test shows, so without the death check this press would
  // switch on the blade.
  input().pressKey(engine::Key::K);
  eng().runFrames(2);
  EXPECT_FLOAT_EQ(object("Hero").transform().position().x, x);
  EXPECT_FALSE(any("Hero/Blade").activeSelf()) << "a dead warrior strikes no more";
  EXPECT_NE(current("Hero"), "Vil patta attack");
}

TEST_F(Patta, WalksTurnsAndStrikesOnTheRelaysKeys) {
  loadWarrior();
  const float x0 = object("Hero").transform().position().x;
  input().pressKey(engine::Key::L);
  eng().runFrames(30);
  input().releaseKey(engine::Key::L);
  eng().runFrames(1);
  // Half a second at speed 4 is 2 units; the tolerance allows for the frames in which he starts
  // and stops.
  EXPECT_NEAR(object("Hero").transform().position().x - x0, 4.0f * 30 / 60, 0.15f);
  // A negative x scale means facing right for this hero, and a positive one left.
  EXPECT_LT(object("Hero").transform().localScale().x, 0) << "faces right";
  EXPECT_FALSE(hero().moveright);
  input().pressKey(engine::Key::K);
  eng().runFrames(2);
  input().releaseKey(engine::Key::K);
  // During a strike the blade zone replaces the body zone: one is switched on as the other goes
  // off.
  EXPECT_TRUE(any("Hero/Blade").activeSelf());
  EXPECT_FALSE(any("Hero/HeroBody").activeSelf());
  EXPECT_FALSE(any("Attack").activeSelf());
  EXPECT_EQ(current("Hero"), "Vil patta attack");
  // With the two frames above this makes 16, or 0.267 s: the button is back after 0.2 s while the
  // blade stays until 0.5 s. The next 16 bring it to 0.533 s.
  eng().runFrames(14);  // past the 0.2 s request
  EXPECT_TRUE(any("Attack").activeSelf());
  EXPECT_TRUE(any("Hero/Blade").activeSelf());
  eng().runFrames(16);  // past the 0.5 s zone
  EXPECT_FALSE(any("Hero/Blade").activeSelf());
  EXPECT_TRUE(any("Hero/HeroBody").activeSelf());
  input().pressKey(engine::Key::J);
  eng().runFrames(3);
  EXPECT_GT(object("Hero").transform().localScale().x, 0) << "faces left";
}

TEST(FightWalkers, Controls6TakesTheLastApplicableStep) {
  struct Case {
    bool right, left;
    float vx;
  };
  // Each flag sets the horizontal speed in turn, left last, so with both set the result is -3 and
  // not 0.
  for (const Case& c : {Case{false, false, 0}, Case{true, false, 3}, Case{false, true, -3}, Case{true, true, -3}}) {
    // Every case gets an engine of its own, so no speed carries over from the one before. No scene
    // is loaded; the walker is made by hand.
    engine::Engine eng(engine::EngineOptions{std::filesystem::path(GAME_SOURCE_DIR) / "content", true, false});
    engine::Object& o = eng.createObject("Walker");
    auto& body = o.addComponent<engine::Body2D>();
    body.setGravityScale(0);
    auto& walker = o.addComponent<Controls6>();
    walker.movespeed = 3;
    walker.moveright = c.right;
    walker.moveleft = c.left;
    eng.runFrames(2);
    EXPECT_FLOAT_EQ(body.velocity().x, c.vx) << c.right << c.left;
  }
}

// The main hero's level is used here, because `Touch6` sets flags on `Controls` and not on the
// patta warrior's `Controls5`.
class MainWalk : public leveltest::LevelFixture {};

TEST_F(MainWalk, Touch6SetsTheSwordHerosWalkFlags) {
  load("Level1.1", {leveltest::hero(), {{"name", "Relay"}, {"components", {{{"type", "Touch6"}}}}}});
  eng().runFrames(1);
  auto& relay = component<Touch6>("Relay");
  auto& hero = component<Controls>("Hero");
  // Pressing one arrow also clears the other direction, so a change of direction works without a
  // release in between.
  relay.LeftArrow();
  EXPECT_TRUE(hero.moveleft);
  EXPECT_FALSE(hero.moveright);
  relay.RightArrow();
  EXPECT_TRUE(hero.moveright);
  EXPECT_FALSE(hero.moveleft);
  relay.ReleaseRightArrow();
  EXPECT_FALSE(hero.moveright);
  // The flag is set again first, since the release could not be seen to clear one that was already
  // off.
  relay.LeftArrow();
  relay.ReleaseLeftArrow();
  EXPECT_FALSE(hero.moveleft);
}

}  // namespace
