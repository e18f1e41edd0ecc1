// The crawling and climbing kits: the heroes from their shipped templates, the
// relays, the traps, the level managers' endings and the two goals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "engine/ui/text.h"
#include "game/level_fixture.h"
#include "heroes/climber/ClimberKit.h"
#include "heroes/climber/Controls2.h"
#include "heroes/climber/Touch2.h"
#include "heroes/crawler/Controls1.h"
#include "heroes/crawler/CrawlerKit.h"
#include "heroes/crawler/Touch1.h"

namespace {

using engine::Vec3;
using leveltest::Json;
using leveltest::zone;

// Plays two hero kits, a crawler and a climber, in small levels written as JSON and run by the
// real engine. loadKit builds the level and runs one frame; a test then presses keys, calls the
// touch relay or reports a trigger entry with enter, advances frames and reads position,
// animation, health and time scale. Suites with parameters hold the shared rules and their per-kit
// differences, and the later tests cover what belongs to one hero. Distances and delays are
// counted in frames, sixty to the second at time scale 1.
class CreepKitTest : public leveltest::LevelFixture {
protected:
  CreepKitTest() {
    namespace fs = std::filesystem;
    const fs::path content = fs::path(GAME_SOURCE_DIR) / "content";
    // copy_file throws if the destination folder is missing or the file is already there, so the
    // fixture must have made these subfolders in a fresh directory before this constructor body
    // runs.
    for (const char* f : {"skeletons/crawler.json", "skeletons/climber.json", "templates/CrawlerHero.json",
                          "templates/ClimberHero.json", "sounds/hit.wav", "sounds/win.wav"})
      fs::copy_file(content / f, dir_ / f);
    // Both are static and outlive a level. The crawler's goal sets its one to 0, which would
    // otherwise carry over into whichever test ran next in the same process.
    Controls1::move = 1;
    Controls2::move = 1;
  }

  // Active or not, by name or path.
  engine::Object& object(const std::string& path) {
    if (engine::Object* o = eng().find(path)) return *o;
    // The fallback compares plain names only, so it finds an object such as GameOver while it is
    // inactive but does not resolve a path with a slash. The first match wins, and objects already
    // waiting to be destroyed are passed over.
    engine::Object* found = nullptr;
    eng().forEachObject([&](engine::Object& o) {
      if (!found && o.name() == path && !o.destroyRequested()) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  // A level of `kind` ("Crawler" or "Climber"): the hero from his template at
  // the origin, his manager with texts and the game-over page, and `extra`.
  void loadKit(const std::string& kind, Json extra = Json::array(), Json heroFields = Json::object()) {
    // Any kind other than "Crawler" gets the climber's manager and controls, while the template
    // name is built from kind itself, so the spelling has to match a copied template.
    const bool crawler = kind == "Crawler";
    Json hero = {{"template", kind + "Hero"}, {"name", "Hero"}, {"position", {0, 0, 0}}};
    if (!heroFields.empty()) hero["fields"] = {{crawler ? "Controls1" : "Controls2", heroFields}};
    Json objects = {
        hero,
        {{"name", "Manager"},
         {"components",
          {{{"type", crawler ? "LevelManager1" : "LevelManager2"},
            {"maxHealth", 4},
            {"liveText", "Lives"},
            {"coinText", "Coins"},
            {"gameOverScreen", "GameOver"}}}}},
        {{"name", "Lives"}, {"components", {{{"type", "Text"}, {"text", "Lives x 1"}}}}},
        {{"name", "Coins"}, {"components", {{{"type", "Text"}, {"text", "12"}}}}},
        {{"name", "GameOver"}, {"active", false}},
        {{"name", "Ouch"}, {"components", {{{"type", "AudioSource"}, {"clip", "hit"}, {"playOnAwake", false}}}}},
    };
    for (auto& o : extra) objects.push_back(o);
    load("Level1.1", objects);
    // Normal speed makes 60 frames one second, which the distances in the tests depend on. The
    // single frame afterwards lets the components start before a test touches them.
    eng().setTimeScale(1);
    eng().runFrames(1);
  }
  engine::AnimationState& anim() { return component<engine::SkeletonAnimation>("Hero").state(); }
  // Gives an empty string when nothing plays on track 0, so tests can compare names without a null
  // check.
  std::string current() {
    auto c = anim().current(0);
    return c ? c->animation : "";
  }
  std::vector<std::string> queued() { return anim().queued(0); }
  Vec3 heroAt() { return object("Hero").transform().position(); }
  // Looks a component up by its registered type name, so that a case table can choose the type at
  // run time. Throws when it is absent, since the caller gets a reference.
  engine::Component& named(const std::string& path, const std::string& type) {
    for (auto& c : object(path).components())
      if (c->typeName() == type) return *c;
    throw std::runtime_error("no " + type + " on " + path);
  }
};

// ---- both heroes
// ----------------------------------------------------------------

struct AdvanceCase {
  const char* kind;
  float rotation;  // degrees about z
  Vec3 way;        // the world direction of his own up axis
};
void PrintTo(const AdvanceCase& c, std::ostream* os) { *os << c.kind << " turned " << c.rotation; }

class Advance : public CreepKitTest, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(Advance, GoesAlongHisOwnUpAxisWithNoInput) {
  const AdvanceCase& c = GetParam();
  loadKit(c.kind);
  // Turning the up axis (0, 1) by an angle a gives (-sin a, cos a): -90 degrees points him along
  // +x and 90 along -x, as the cases list.
  object("Hero").transform().setEulerAngles({0, 0, c.rotation});
  const Vec3 from = heroAt();
  eng().runFrames(60);
  const Vec3 moved = heroAt() - from;
  const float speed = 2.6f;  // the template's movespeed, one second at time scale 1
  // At 2.6 units a second he covers about 0.043 in a frame, so the tolerance allows for a little
  // over two frames.
  EXPECT_NEAR(moved.x, c.way.x * speed, 0.1f);
  EXPECT_NEAR(moved.y, c.way.y * speed, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Heroes, Advance,
                         ::testing::Values(AdvanceCase{"Crawler", 0, {0, 1, 0}}, AdvanceCase{"Crawler", -90, {1, 0, 0}},
                                           AdvanceCase{"Climber", 0, {0, 1, 0}},
                                           AdvanceCase{"Climber", 90, {-1, 0, 0}}));

struct KeyCase {
  const char* kind;
  engine::Key key;
  float way;  // sideways, -1 or +1
  const char* animation;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.kind << (c.way < 0 ? " left" : " right"); }

class ArrowKeys : public CreepKitTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ArrowKeys, MoveTheHeroAsideWithoutAnyAnimationChange) {
  const KeyCase& c = GetParam();
  loadKit(c.kind);
  auto* input = eng().subsystem<engine::Input>();
  ASSERT_NE(input, nullptr);
  const Vec3 from = heroAt();
  input->pressKey(c.key);
  eng().runFrames(30);
  input->releaseKey(c.key);
  eng().runFrames(1);
  // Multiplying by the expected direction turns a move to the left positive, so one bound serves
  // both keys.
  EXPECT_GT((heroAt().x - from.x) * c.way, 0.8f);
  EXPECT_EQ(current(), c.animation);
  EXPECT_EQ(queued(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Heroes, ArrowKeys,
                         ::testing::Values(KeyCase{"Crawler", engine::Key::Left, -1, "crawl"},
                                           KeyCase{"Crawler", engine::Key::Right, 1, "crawl"},
                                           KeyCase{"Climber", engine::Key::Left, -1, "kelv climb"},
                                           KeyCase{"Climber", engine::Key::Right, 1, "kelv climb"}));

TEST_F(CreepKitTest, TheLeftArrowOverridesAKnockBacksThrow) {
  loadKit("Climber");
  object("Hero").transform().setLocalScale({-1, 1, 1});  // a knock-back throws him right
  auto* input = eng().subsystem<engine::Input>();
  // The key goes down before the hit and stays down, so it competes with the throw from the
  // throw's first frame.
  input->pressKey(engine::Key::Left);
  eng().runFrames(1);
  const Vec3 from = heroAt();
  component<LevelManager2>("Manager").HurtPlayer(1);
  // Fifteen frames are 0.25 seconds, inside the 0.35 seconds a knock-back lasts, so the throw is
  // still in force when his position is read.
  eng().runFrames(15);
  EXPECT_LT(heroAt().x, from.x) << "the key's speed replaced the throw every frame";
}

struct TrapCase {
  const char* kind;
  const char* trap;
  const char* hurt;   // the animation a bite plays once
  const char* after;  // and queues after it
};
void PrintTo(const TrapCase& c, std::ostream* os) { *os << c.trap; }

class TrapTest : public CreepKitTest, public ::testing::WithParamInterface<TrapCase> {
protected:
  void loadTrap() {
    loadKit(GetParam().kind,
            {zone("Trap", {0, 3}, {{"type", GetParam().trap}, {"damageToGive", 1}, {"EndSound", "Ouch"}})});
  }
  engine::Component& trap() { return named("Trap", GetParam().trap); }
  // loadKit puts exactly one of the two managers on the object, so if the crawler's is absent the
  // climber's is there.
  int health() {
    auto& m = object("Manager");
    if (auto* m1 = m.getComponent<LevelManager1>()) return m1->HealthCount;
    return m.getComponent<LevelManager2>()->HealthCount;
  }
};

TEST_P(TrapTest, HurtsTheHerosBodyOnEveryEntry) {
  const TrapCase& c = GetParam();
  loadTrap();
  // Neither the hero's root object nor an enemy may cost health; only the child that carries his
  // body collider does.
  enter(trap(), object("Hero"));
  enter(trap(), tagged("Enemy"));
  EXPECT_EQ(health(), 4) << "only the body collider counts";
  engine::Object& body = object("Hero/HeroBody");
  enter(trap(), body);
  EXPECT_EQ(health(), 3);
  EXPECT_EQ(current(), c.hurt);
  EXPECT_EQ(queued(), std::vector<std::string>{c.after});
  // No frames run between entries, so each call must bite on its own: health goes 4, 3, 2, 1. It
  // stops above zero so that the level's ending does not interfere.
  enter(trap(), body);
  enter(trap(), body);
  EXPECT_EQ(health(), 1);
  // One sound for each of the three bites; the two ignored entries made none.
  EXPECT_EQ(eng().subsystem<engine::Audio>()->playCount("hit"), 3);
}

TEST_P(TrapTest, TheWholeWayThroughItHurtsOnce) {
  loadTrap();
  // Into the trap on his own and out again: one entry, one point.
  eng().runFrames(60 * 3);
  EXPECT_EQ(health(), 3);
  // The trap is centred at height 3, so this shows he came out on the far side and that a single
  // point was lost over the whole passage, not just at the start of it.
  EXPECT_GT(heroAt().y, 4.5f);
}

TEST_P(TrapTest, SilentWhenTheSoundSwitchIsOff) {
  // Here 1 means muted. It is stored before the level loads, so a component that reads it while
  // starting sees it too.
  prefs().setInt("SoundBoolean", 1);
  loadTrap();
  enter(trap(), object("Hero/HeroBody"));
  EXPECT_EQ(health(), 3);
  EXPECT_EQ(eng().subsystem<engine::Audio>()->playCount("hit"), 0);
}

// GoogleTest needs unique names within a suite, so naming the cases by kind works only while each
// kind appears once.
INSTANTIATE_TEST_SUITE_P(Kits, TrapTest,
                         ::testing::Values(TrapCase{"Crawler", "Trap_objcet", "hit", "crawl"},
                                           TrapCase{"Climber", "Trap_objcet1", "kelv hit", "kelv climb"}),
                         [](const auto& info) { return std::string(info.param.kind); });

// What differs between the kits when a level ends. The scene starts with "Lives x 1" and "12": the
// crawler's manager rewrites the coins to "0000" at start and counts the life down to 0, while the
// climber's texts still read as the scene had them.
struct EndingCase {
  const char* kind;
  const char* death;
  const char* livesText;  // after the life is lost
  const char* coinText;   // at start
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.kind; }

class Ending : public CreepKitTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(Ending, AKillPlaneAtFullHealthEndsTheLevelAfterTheDeathPlays) {
  const EndingCase& c = GetParam();
  loadKit(c.kind, {{{"name", "Pit"},
                    {"tag", "KillPlane"},
                    {"position", {0, 1, 0}},
                    {"components", {{{"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", {4, 0.5}}}}}}});
  EXPECT_EQ(component<engine::Text>("Coins").text, c.coinText);
  engine::Object& hero = object("Hero");
  engine::Object& page = object("GameOver");
  // Steps one frame at a time, for at most a second, so that the loop stops on the very frame the
  // death begins. The waits below are counted from there.
  for (int i = 0; i < 60 && current() != c.death; ++i) eng().runFrames(1);
  ASSERT_EQ(current(), c.death) << "he walked into the kill plane";
  EXPECT_EQ(component<engine::Text>("Lives").text, c.livesText);
  EXPECT_TRUE(hero.activeSelf()) << "in view while the death plays";
  // After 50 frames the page must still be hidden and after 60 it must be up, which places the end
  // of the delay between those two.
  eng().runFrames(50);
  EXPECT_FALSE(page.activeSelf());
  eng().runFrames(10);
  EXPECT_TRUE(page.activeSelf());
  EXPECT_FALSE(hero.activeSelf());
  EXPECT_EQ(eng().timeScale(), 0);
}

TEST_P(Ending, ZeroHealthEndsItToo) {
  const EndingCase& c = GetParam();
  loadKit(c.kind);
  auto& m = object("Manager");
  // Takes exactly the maxHealth of 4 that loadKit sets, so health lands on zero without any kill
  // plane.
  if (auto* m1 = m.getComponent<LevelManager1>()) m1->HurtPlayer(4);
  else m.getComponent<LevelManager2>()->HurtPlayer(4);
  eng().runFrames(1);
  EXPECT_EQ(current(), c.death);
  // Matches the 60 frames within which the page came up in the kill-plane test.
  eng().runFrames(60);
  EXPECT_TRUE(object("GameOver").activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Kits, Ending,
                         ::testing::Values(EndingCase{"Crawler", "dead", "Lives x 0", "0000"},
                                           EndingCase{"Climber", "kelv fall", "Lives x 1", "12"}),
                         [](const auto& info) { return std::string(info.param.kind); });

// ---- the crawler
// ----------------------------------------------------------------

TEST_F(CreepKitTest, CrawlerSteersWithItsOwnCrawlsAndOnlyTheLastButtonPressedCounts) {
  loadKit("Crawler");
  auto& relay = component<Touch1>("Hero");
  relay.RightArrow();
  const Vec3 from = heroAt();
  eng().runFrames(30);
  // Half a second at 2.6 units a second gives 1.3.
  EXPECT_NEAR(heroAt().x - from.x, 1.3f, 0.1f);
  EXPECT_EQ(current(), "right crawl");

  relay.LeftArrow();  // clears the right press
  const Vec3 mid = heroAt();
  eng().runFrames(30);
  EXPECT_NEAR(heroAt().x - mid.x, -1.3f, 0.1f);
  EXPECT_EQ(current(), "left crawl");
  EXPECT_EQ(queued(), std::vector<std::string>{}) << "the straight crawl queued on the switch was replaced";

  relay.ReleaseLeftArrow();
  eng().runFrames(1);
  EXPECT_EQ(current(), "left crawl") << "the sideways cycle runs out first";
  EXPECT_EQ(queued(), std::vector<std::string>{"crawl"});
  // Long enough for the running sideways cycle to finish, after which the queued straight crawl
  // takes over.
  eng().runFrames(40);
  EXPECT_EQ(current(), "crawl");
  const float x = heroAt().x;
  eng().runFrames(20);
  // Exact equality is meant: the sideways speed must be zero after release, not merely fading.
  EXPECT_FLOAT_EQ(heroAt().x, x) << "no drift once released";
}

TEST_F(CreepKitTest, CrawlerStopHandlersDropBothRequests) {
  loadKit("Crawler");
  auto& relay = component<Touch1>("Hero");
  auto& hero = component<Controls1>("Hero");
  relay.RightArrow();
  // No frame runs in this test, so the flags show what the handlers themselves set. StopPlayer
  // drops the request and raises stopplayer; after the second pair of calls stopplayer is down
  // again.
  relay.StopPlayer();
  EXPECT_FALSE(hero.moveright);
  EXPECT_TRUE(hero.stopplayer);
  relay.LeftArrow();
  relay.StopPlayer2();
  EXPECT_FALSE(hero.moveleft);
  EXPECT_FALSE(hero.stopplayer);
}

TEST_F(CreepKitTest, AnEnemyMakesTheCrawlerFlinchWithoutHurting) {
  loadKit("Crawler", {{{"name", "Rat"},
                       {"tag", "Enemy"},
                       {"position", {0, 1.5, 0}},
                       {"components", {{{"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", {4, 0.5}}}}}}});
  for (int i = 0; i < 60 && current() != "hit"; ++i) eng().runFrames(1);
  EXPECT_EQ(current(), "hit");
  // A trap's bite queues the crawl after the hit; an enemy's touch does not.
  EXPECT_EQ(queued(), std::vector<std::string>{}) << "nothing follows the flinch";
  EXPECT_EQ(component<LevelManager1>("Manager").HealthCount, 4);
}

TEST_F(CreepKitTest, CrawlersGoalAsksForAnAdOnEveryEntryAndShowsThePageHalfASecondAfterHim) {
  writeScene("MainMenu", Json::array());
  loadKit("Crawler", {{{"name", "Ads"}, {"components", {{{"type", "GInterstitialAd"}}}}},
                      {{"name", "WinPage"}, {"active", true}},
                      zone("Goal", {0, 20}, {{"type", "Goal2"}, {"Levelup", "WinPage"}})});
  auto& goal = component<Goal2>("Goal");
  // The page is active in the scene, so finding it hidden shows that the goal switched it off when
  // the level started.
  EXPECT_FALSE(object("WinPage").activeSelf());
  EXPECT_EQ(goal.hero(), &component<Controls1>("Hero"));
  enter(goal, tagged("Enemy"));
  eng().runFrames(1);
  EXPECT_FALSE(object("WinPage").activeSelf()) << "anything else only asks for an ad";
  // The goal stands at height 20, far beyond what he can climb in this test, so these direct calls
  // are the only entries it receives.
  enter(goal, object("Hero/HeroBody"));
  EXPECT_FLOAT_EQ(Controls1::move, 0);
  // The page is due half a second after the entry, about 30 frames; checking at 27 and again at 33
  // brackets it.
  eng().runFrames(27);
  EXPECT_FALSE(object("WinPage").activeSelf());
  eng().runFrames(6);
  EXPECT_TRUE(object("WinPage").activeSelf());
  EXPECT_EQ(eng().timeScale(), 0);
  goal.HomeGame();
  // The page froze time at 0, so leaving through HomeGame has to set the clock running again.
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
}

// ---- the climber
// ----------------------------------------------------------------

TEST_F(CreepKitTest, ClimberLeapsAsideAndClimbsAgainTheMomentTheButtonIsReleased) {
  loadKit("Climber");
  auto& relay = component<Touch2>("Hero");
  relay.LeftArrow();
  const Vec3 from = heroAt();
  eng().runFrames(30);
  EXPECT_NEAR(heroAt().x - from.x, -1.3f, 0.1f);
  EXPECT_NEAR(heroAt().y - from.y, 1.3f, 0.1f) << "still climbing";
  EXPECT_EQ(current(), "kelv jump");
  relay.ReleaseLeftArrow();
  eng().runFrames(1);
  EXPECT_EQ(current(), "kelv climb") << "set at once, not queued";
  relay.RightArrow();
  eng().runFrames(30);
  // He was about 1.3 to the left, and half a second to the right brings him back to where he
  // began. The wider tolerance covers the frame spent on the release.
  EXPECT_NEAR(heroAt().x - from.x, 0.0f, 0.15f);
  EXPECT_EQ(current(), "kelv jump");
}

struct KnockCase {
  float facing;  // the hero's horizontal scale
  float throwX;  // the way he is thrown
};
void PrintTo(const KnockCase& c, std::ostream* os) { *os << "facing " << c.facing; }

class Knockback : public CreepKitTest, public ::testing::WithParamInterface<KnockCase> {};

TEST_P(Knockback, ThrowsTheClimberBackForAMomentWithoutStoppingTheClimb) {
  const KnockCase& c = GetParam();
  loadKit("Climber");
  // The sign of the horizontal scale is the way he faces, and the throw goes the opposite way:
  // scale 1 gives -3 on x, scale -1 gives +3.
  object("Hero").transform().setLocalScale({c.facing, 1, 1});
  auto& hero = component<Controls2>("Hero");
  component<LevelManager2>("Manager").HurtPlayer(1);
  // The timer is set inside HurtPlayer itself, before any frame has run.
  EXPECT_FLOAT_EQ(hero.knockbackLeft(), 0.35f);
  eng().runFrames(1);
  auto* body = object("Hero").getComponent<engine::Body2D>();
  EXPECT_FLOAT_EQ(body->velocity().x, c.throwX * 3.0f);
  EXPECT_FLOAT_EQ(body->velocity().y, 2.0f);
  const Vec3 from = heroAt();
  // With the frame already run this makes 23, about 0.38 seconds, just past the 0.35 of the
  // knock-back, so the timer must have run out.
  eng().runFrames(22);
  EXPECT_GT((heroAt().x - from.x) * c.throwX, 0.3f) << "thrown";
  // An upward speed of 2 alone would lift him about 0.73 in 22 frames, so passing 0.9 takes the
  // climb's own movement on top of the throw.
  EXPECT_GT(heroAt().y - from.y, 0.9f) << "climbing on";
  EXPECT_LE(hero.knockbackLeft(), 0.0f);
  const float x = heroAt().x;
  eng().runFrames(90);
  // At the throw's full speed of 3 these 90 frames would carry him 4.5 units, so staying within
  // 0.6 shows it faded.
  EXPECT_NEAR(heroAt().x, x, 0.6f) << "the throw dies out";
}

INSTANTIATE_TEST_SUITE_P(Facing, Knockback, ::testing::Values(KnockCase{1, -1}, KnockCase{-1, 1}),
                         [](const auto& info) {
                           // Spelled out because GoogleTest accepts only letters, digits and
                           // underscores in case names, which rules out the minus sign of -1.
                           return info.param.facing > 0 ? std::string("Right") : std::string("Left");
                         });

TEST_F(CreepKitTest, ClimbersGoalPlaysHisWinAndFreezesUnderThePanel) {
  writeScene("MainMenu", Json::array());
  loadKit("Climber",
          {{{"name", "Panel"}, {"active", true}},
           {{"name", "Fanfare"}, {"components", {{{"type", "AudioSource"}, {"clip", "win"}, {"playOnAwake", false}}}}},
           zone("Goal", {0, 20}, {{"type", "Goal3"}, {"Levelup", "Panel"}, {"winSound", "Fanfare"}})});
  auto& goal = component<Goal3>("Goal");
  // Active in the scene yet hidden now: this goal also puts its panel away at the start.
  EXPECT_FALSE(object("Panel").activeSelf());
  enter(goal, object("Hero"));
  EXPECT_FALSE(goal.reached()) << "only his body collider counts";
  enter(goal, object("Hero/HeroBody"));
  EXPECT_EQ(current(), "kelv win");
  EXPECT_EQ(queued(), std::vector<std::string>{"kelv climb"});
  EXPECT_EQ(eng().subsystem<engine::Audio>()->playCount("win"), 1);
  eng().runFrames(10);
  enter(goal, object("Hero/HeroBody"));  // a second entry: the same panel, sound and win again
  EXPECT_EQ(eng().subsystem<engine::Audio>()->playCount("win"), 2);
  EXPECT_EQ(current(), "kelv win");
  // Now 43 frames after the first entry and 33 after the second, the panel is up and time has
  // stopped despite the repeated entry.
  eng().runFrames(33);
  EXPECT_TRUE(object("Panel").activeSelf());
  EXPECT_EQ(eng().timeScale(), 0);
  goal.RestartGame();
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
}

}  // namespace
