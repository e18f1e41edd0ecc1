// Winning a level: the timer, the stars, the unlock keys, the pack-seven
// progress, the interstitial, the frozen game and the win page's buttons;
// the kid goal's differences; the trigger that goes home early.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/registry.h"
#include "engine/physics/physics2d.h"
#include "engine/render/renderer.h"
#include "engine/services/ad_stand_in.h"
#include "engine/services/ads.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "actors/ObjectMove.h"
#include "flow/Goal.h"
#include "flow/GoalKid.h"
#include "flow/GoalProgress.h"
#include "flow/goHome.h"
#include "game/level_fixture.h"
#include "persistence/SaveManager.h"

// Sets the clock of a goal, so that a win lands on an exact time.
struct GoalAccess {
  // A template, so it takes any goal type that has a totalTime. The struct stands outside the
  // unnamed namespace below, which leaves it a name that other files can refer to.
  template <class G>
  static void setTime(G& goal, float seconds) {
    goal.totalTime = seconds;
  }
};

namespace {

using leveltest::hero;
using leveltest::Json;
using leveltest::zone;
using Orlu::Data::SaveManager;

// The defaults give an ordinary numbered level with the main goal and no early way home; a test
// changes only the field it is about.
struct LevelOptions {
  std::string goalType = "Goal";
  bool currentLevel = true;
  bool goHomeZone = false;
};

class GoalTest : public leveltest::LevelFixture {
protected:
  GoalTest() {
    // These levels show the card between levels that the desktop game leaves out.
    ads().behaviour.interstitialFill = true;
    // Empty scenes are enough here: HomeGame leads to MainMenu and the goHome trigger to World1,
    // and the tests only check that these names become active.
    writeScene("MainMenu", Json::array());
    writeScene("World1", Json::array());
  }

  // The objects of a level scene: the persistent keepers, the
  // level number and normal speed, the hero, the HUD timer, the win page with
  // its next button, and the goal at x = 30.
  static Json level(int number, const std::string& levelToLoad, LevelOptions o = {}) {
    // Only builds the Json, so one test can write several levels to disk and load just one of
    // them. Objects refer to each other by name or path, such as "Goal" or "Canvas/Levelup", so a
    // renamed object must be renamed in those strings too.
    Json objects = Json::array();
    objects.push_back({{"name", "Save"}, {"components", Json::array({{{"type", "SaveManager"}}})}});
    objects.push_back({{"name", "Ads"}, {"components", Json::array({{{"type", "GInterstitialAd"}}})}});
    Json levelComponents = Json::array({{{"type", "timescale1"}}});
    // Without this component the scene has no level number, the case that
    // WithoutACurrentLevelTheSaveRecordIsLeftAlone needs.
    if (o.currentLevel) levelComponents.push_back({{"type", "CurrentLevel"}, {"currentLevel", number}});
    objects.push_back({{"name", "Level"}, {"components", levelComponents}});
    objects.push_back(hero());
    // The button names its component by o.goalType, the same string that creates the goal below.
    // The two must agree, or the click would look for a component the Goal object does not have.
    Json nextButton = {{"name", "Next"},
                       {"components",
                        Json::array({{{"type", "UiRect"}},
                                     {{"type", "Image"}},
                                     {{"type", "Button"},
                                      {"onClick", Json::array({{{"target", "Goal"}, {"component", o.goalType}, {"call", "SelectNlevel"}}})}}})}};
    objects.push_back(
        {{"name", "Canvas"},
         {"components", Json::array({{{"type", "Canvas"}}})},
         {"children",
          Json::array({{{"name", "Timer"}, {"components", Json::array({{{"type", "UiRect"}}, {{"type", "Text"}, {"text", "--:--"}}})}},
                       {{"name", "Levelup"}, {"children", Json::array({{{"name", "star1"}}, nextButton})}},
                       {{"name", "GoHomePage"}}})}});
    objects.push_back(zone("Goal", {30, 0},
                           {{"type", o.goalType}, {"Levelup", "Canvas/Levelup"}, {"timerText", "Canvas/Timer"}, {"levelToLoad", levelToLoad}},
                           {1, 4}));
    // The guard, the mover and the second trigger exist only for the goHome tests; elsewhere they
    // would add a moving object that no check looks at.
    if (o.goHomeZone) {
      objects.push_back({{"name", "Guard"}, {"components", Json::array({{{"type", "ObjectMove"}, {"speed", 1}, {"amounttomovex", 2}}})}});
      objects.push_back({{"name", "Mover"}});
      objects.push_back(zone("Home", {50, 0}, {{"type", "goHome"}, {"gohome", "Canvas/GoHomePage"}, {"MoveS", "Mover"}}));
    }
    return objects;
  }

  // Writes the level and makes it active; one frame starts it.
  void play(const std::string& scene, int number, const std::string& levelToLoad, LevelOptions o = {}) {
    load(scene, level(number, levelToLoad, o));
    eng().runFrames(1);
  }

  // The goal is looked up on each call instead of being kept, because a restart or a scene change
  // replaces the object and a stored reference would dangle.
  Goal& goal() { return component<Goal>("Goal"); }
  GoalKid& kidGoal() { return component<GoalKid>("Goal"); }
  engine::Object& heroObject() { return object("Hero"); }
  engine::AdStandIn& ads() { return engine::Ads::of(eng())->standIn(); }
  int interstitialRequests() { return ads().loadRequests(engine::AdKind::Interstitial); }
  int interstitialsShown() {
    int n = 0;
    // The comparison yields 0 or 1, so the sum counts the interstitials among the ads of all kinds
    // that were shown.
    for (auto& s : ads().shown()) n += s.kind == engine::AdKind::Interstitial;
    return n;
  }
  // A missing key reads as -1. That separates a key that was not written from one that holds 0, a
  // difference the unlock tests depend on.
  int pref(const std::string& key) { return prefs().getInt(key, -1); }
  // Goes through the objects by full path and also returns false when the path does not exist, so
  // a check for a hidden page proves little without another that sees it shown.
  bool pageShown(const std::string& path) {
    bool shown = false;
    eng().forEachObject([&](engine::Object& o) {
      if (o.path() == path) shown = o.activeInHierarchy();
    });
    return shown;
  }
  std::string timerText() { return component<engine::Text>("Canvas/Timer").text; }
  // ASSERT_NE leaves only this helper, not the calling test. An unknown operation is thus recorded
  // as a failure and not called, and the test runs on to its next check.
  void callOp(engine::Component& c, const std::string& op, engine::OpArg arg = {}) {
    const engine::OpInfo* info = c.typeInfo()->op(op);
    ASSERT_NE(info, nullptr) << op;
    info->call(c, arg);
  }
  // Runs frames until the active scene is `name` (at most `limit`); false if it never is.
  bool runUntilScene(const std::string& name, int limit = 600) {
    // The name is checked before each frame, so a scene that is already active costs no frames.
    // The check after the loop catches a scene that arrives on the very last frame.
    for (int i = 0; i < limit; ++i) {
      if (eng().activeScene().name() == name) return true;
      eng().runFrames(1);
    }
    return eng().activeScene().name() == name;
  }
};

// ---- the whole win, as the hero runs into the goal -------------------------

class WinTest : public GoalTest, public ::testing::WithParamInterface<int> {};

TEST_P(WinTest, ReachingTheGoalWinsTheLevelAndTheNextButtonLoadsTheNextOne) {
  const int n = GetParam();
  const std::string scene = "Level1." + std::to_string(n), next = "Level1." + std::to_string(n + 1);
  // Level1.3 points on to "1.4", which gets no file. That makes n = 3 the case where the next
  // button finds no scene.
  for (int l = 1; l <= 3; ++l)
    writeScene("Level1." + std::to_string(l), level(l, "1." + std::to_string(l + 1)));
  // The speed is set to 0 before loading so that the 1.09 expected next can only come from the
  // level itself and not from an earlier value.
  eng().setTimeScale(0);
  ASSERT_TRUE(eng().loadSceneFile(dir_ / "scenes" / (scene + ".json")));
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f) << "the level starts at normal speed";
  eng().runFrames(1);
  EXPECT_FALSE(pageShown("Canvas/Levelup")) << "the win page is hidden at start";
  EXPECT_EQ(Goal::instance.get(), &goal());
  // Together with the frame above this makes 60 frames of 1/60 s. At speed 1.09 the clock reads
  // about 1.09 s, shown as "00:01".
  eng().runFrames(59);
  EXPECT_EQ(timerText(), "00:01");
  EXPECT_NEAR(goal().elapsed(), 60 * 1.09f / 60, 1e-3) << "the timer counts scaled time";

  // The hero is really moved onto the goal at x = 30 and a few frames pass, so the engine has to
  // find the contact itself. The tests further down call enter() directly instead.
  heroObject().transform().setPosition({30, 0, 0});
  eng().runFrames(3);

  EXPECT_TRUE(engine::Log::contains("GAME WON! :D"));
  EXPECT_EQ(Controls::move, 0);
  EXPECT_TRUE(goal().levelComplete());
  EXPECT_TRUE(pageShown("Canvas/Levelup"));
  EXPECT_EQ(interstitialsShown(), 1);
  // Two keys that differ in one character are both written. The one with the colon opens the lock
  // on the map, and the one with the dot needs at least one star. For n = 1 they are "level1:2"
  // and "level1.2".
  EXPECT_EQ(pref("level1:" + std::to_string(n + 1)), 1);
  EXPECT_EQ(pref("level1." + std::to_string(n + 1)), 1);
  EXPECT_EQ(pref("level1:" + std::to_string(n) + "stars"), 3);
  ASSERT_TRUE(SaveManager::Instance);
  EXPECT_EQ(SaveManager::Instance->state.packSevenlevelUnlockedTill, n + 1);
  EXPECT_EQ(eng().timeScale(), 0);
  // The clock and its text are noted after the win and compared 30 frames later: frames still run
  // at speed 0, but they must not add time.
  const float stopped = goal().elapsed();
  const std::string shownTime = timerText();
  eng().runFrames(30);
  EXPECT_EQ(goal().elapsed(), stopped);
  EXPECT_EQ(timerText(), shownTime);

  // Fires the button's own onClick list, so the binding written in level() is tested along with
  // SelectNlevel.
  component<engine::Button>("Canvas/Levelup/Next").onClick.invoke();
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
  if (n < 3) {
    EXPECT_TRUE(eng().loading()) << "a background load has begun";
    EXPECT_EQ(eng().activeScene().name(), scene) << "the level stays until the next one is ready";
    EXPECT_TRUE(runUntilScene(next));
    EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
  } else {
    EXPECT_TRUE(engine::Log::contains("Level1.4")) << "the missing scene is logged";
    EXPECT_FALSE(eng().loading());
    // A failed load must not leave the game frozen. The speed is back at 1.09, so the engine's
    // time has to grow over these 30 frames.
    const double before = eng().time().time;
    eng().runFrames(30);
    EXPECT_EQ(eng().activeScene().name(), scene) << "the game goes on in the won level";
    EXPECT_GT(eng().time().time, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, WinTest, ::testing::Values(1, 2, 3));

// ---- stars and unlocks -----------------------------------------------------

struct StarCase {
  float seconds;
  int stars;
};

class StarTest : public GoalTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarTest, StarsFollowTheTimeTakenAndOnlyAStarOpensTheNextLevel) {
  play("Level1.2", 2, "1.3");
  // The clock is set after the level's first frame, and enter() follows with no frame between.
  // Otherwise a frame would add about 0.018 s and push 64.9 closer to the limit.
  GoalAccess::setTime(goal(), GetParam().seconds);
  enter(goal(), heroObject());
  const int stars = GetParam().stars;
  EXPECT_EQ(GoalProgress::starsFor(GetParam().seconds), stars);
  // With no stars the key is not written at all, hence -1 and not 0.
  EXPECT_EQ(pref("level1:2stars"), stars > 0 ? stars : -1);
  EXPECT_EQ(pref("level1.3"), stars > 0 ? 1 : -1);
  EXPECT_EQ(pref("level1:3"), 1) << "the map's lock opens whatever the time";
}

// The name uses tenths of a second because a dot is not allowed in it: 64.9 becomes "At649" and 65
// becomes "At650".
INSTANTIATE_TEST_SUITE_P(Thresholds, StarTest,
                         ::testing::Values(StarCase{0, 3}, StarCase{64.9f, 3}, StarCase{65, 2}, StarCase{69.9f, 2},
                                           StarCase{70, 1}, StarCase{84.9f, 1}, StarCase{85, 0}, StarCase{300, 0}),
                         [](const auto& info) { return "At" + std::to_string(static_cast<int>(info.param.seconds * 10)); });

// 80 s earns one star, which must not replace the stored three. Both unlock keys start at 0, so
// reading 1 afterwards shows that the win writes them even when they already exist.
TEST_F(GoalTest, ASlowerWinKeepsTheBestStarsAndRewritesBothUnlocks) {
  prefs().setInt("level1:2stars", 3);
  prefs().setInt("level1:3", 0);
  prefs().setInt("level1.3", 0);
  play("Level1.2", 2, "1.3");
  GoalAccess::setTime(goal(), 80);
  enter(goal(), heroObject());
  EXPECT_EQ(pref("level1:2stars"), 3);
  EXPECT_EQ(pref("level1:3"), 1);
  EXPECT_EQ(pref("level1.3"), 1);
}

// The other direction of the same rule: 60 s is below the 65 s limit and earns three stars, which
// replace the stored one.
TEST_F(GoalTest, AFasterWinRaisesTheStoredStars) {
  prefs().setInt("level1:2stars", 1);
  play("Level1.2", 2, "1.3");
  GoalAccess::setTime(goal(), 60);
  enter(goal(), heroObject());
  EXPECT_EQ(pref("level1:2stars"), 3);
}

TEST_F(GoalTest, UnlockOperationsAreCallableByName) {
  play("Level1.2", 2, "1.3");
  // The argument is a number of stars, not a level. The operation stores 2 for this level and
  // opens "level1.3", but leaves the map's key alone; that one belongs to UnlockLevelsNextLevel.
  callOp(goal(), "UnlockLevels", 2);
  EXPECT_EQ(pref("level1:2stars"), 2);
  EXPECT_EQ(pref("level1.3"), 1);
  EXPECT_EQ(pref("level1:3"), -1);
  callOp(goal(), "UnlockLevelsNextLevel");
  EXPECT_EQ(pref("level1:3"), 1);
}

// The keys must be listed in the order prefs().values() gives them, since the whole vectors are
// compared. In the first case the dot sorts before the colon, and "level1:10" before
// "level1:9stars".
struct UnlockCase {
  const char* scene;
  std::vector<std::string> keys;  // every progress key the win writes
};

class UnlockSceneTest : public GoalTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockSceneTest, OnlyLevelsOneToNineOfTheMainWorldUnlockASuccessor) {
  // The level number and the successor are the same in all cases, so the scene's name is the only
  // thing that can decide whether something is unlocked.
  play(GetParam().scene, 9, "1.10");
  GoalAccess::setTime(goal(), 30);
  enter(goal(), heroObject());
  std::vector<std::string> written;
  // Only keys that begin with "level" are collected; other settings in the same store do not count
  // as progress.
  for (auto& [key, value] : prefs().values())
    if (key.rfind("level", 0) == 0) written.push_back(key);
  EXPECT_EQ(written, GetParam().keys);
  EXPECT_EQ(eng().timeScale(), 0) << "the win itself still happens";
}

INSTANTIATE_TEST_SUITE_P(Scenes, UnlockSceneTest,
                         ::testing::Values(UnlockCase{"Level1.9", {"level1.10", "level1:10", "level1:9stars"}},
                                           UnlockCase{"Level1.10", {}}, UnlockCase{"Level2.1", {}},
                                           UnlockCase{"Kid1.1", {}}),
                         [](const auto& info) {
                           // Dots become underscores instead of being dropped, so "Level1.10"
                           // gives the readable test name "Level1_10".
                           std::string s = info.param.scene;
                           for (char& c : s)
                             if (c == '.') c = '_';
                           return s;
                         });

// ---- the timer -------------------------------------------------------------

TEST(GoalTimerText, WholeSecondsAsMinutesAndSeconds) {
  // Seconds are cut off, not rounded, so 59.99 stays at "00:59". Minutes have at least two digits
  // and no upper limit: 6000.5 s is 100 minutes and shows "100:00" without turning into hours.
  EXPECT_EQ(GoalProgress::timerText(0), "00:00");
  EXPECT_EQ(GoalProgress::timerText(0.99f), "00:00");
  EXPECT_EQ(GoalProgress::timerText(59.99f), "00:59");
  EXPECT_EQ(GoalProgress::timerText(65.4f), "01:05");
  EXPECT_EQ(GoalProgress::timerText(600), "10:00");
  EXPECT_EQ(GoalProgress::timerText(6000.5f), "100:00");
}

TEST_F(GoalTest, TimerShowsZeroAtStartAndOneMinuteFiveAtSixtyFivePointFour) {
  play("Level1.1", 1, "1.2");
  EXPECT_EQ(timerText(), "00:00");
  // The clock is set one frame short, 1.09 / 60 or about 0.018 s, so that the next frame brings it
  // to 65.4 and also redraws the text.
  GoalAccess::setTime(goal(), 65.4f - 1.09f / 60);
  eng().runFrames(1);
  EXPECT_NEAR(goal().elapsed(), 65.4f, 1e-3);
  EXPECT_EQ(timerText(), "01:05");
}

// 120 frames would be more than two seconds of play. At speed 0 each adds nothing, so the clock is
// compared for exact equality.
TEST_F(GoalTest, TimerStandsStillInPause) {
  play("Level1.1", 1, "1.2");
  const float t = goal().elapsed();
  eng().setTimeScale(0);
  eng().runFrames(120);
  EXPECT_EQ(goal().elapsed(), t);
}

// ---- a second arrival, the save record, gold -------------------------------

TEST_F(GoalTest, ASecondArrivalRepeatsTheWinButNotTheInterstitial) {
  play("Level1.2", 2, "1.3");
  const int before = interstitialRequests();
  enter(goal(), heroObject());
  EXPECT_EQ(interstitialRequests(), before + 1);

  // The traces of the first win are undone: the key is deleted, the game runs and the hero moves.
  // The checks below can then only pass if the second arrival does that work again, while the
  // request count stays where it was.
  prefs().deleteKey("level1:3");
  eng().setTimeScale(1);
  Controls::move = 1;
  enter(goal(), heroObject());
  EXPECT_EQ(interstitialRequests(), before + 1);
  EXPECT_EQ(pref("level1:3"), 1);
  EXPECT_EQ(Controls::move, 0);
  EXPECT_EQ(eng().timeScale(), 0);
}

TEST_F(GoalTest, OtherCollidersDoNotWin) {
  play("Level1.2", 2, "1.3");
  const int before = interstitialRequests();
  for (const char* tag : {"PlayerEnmmyhit", "Enemy", "Untagged"}) enter(goal(), tagged(tag));
  EXPECT_FALSE(goal().levelComplete());
  EXPECT_FALSE(pageShown("Canvas/Levelup"));
  EXPECT_EQ(interstitialRequests(), before);
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
  // Looks in the store itself, so the check is about the key being absent and not about a default
  // value.
  EXPECT_TRUE(prefs().values().find("level1:3") == prefs().values().end());
}

TEST_F(GoalTest, PackSevenProgressIsTheLastLevelNumberPlusOneEvenWhenLower) {
  play("Level1.2", 2, "1.3");
  // 9 stands for a player who is already further on. Winning level 2 writes 2 + 1 = 3 over it, so
  // the stored value follows the last win and not the best one.
  SaveManager::Instance->state.packSevenlevelUnlockedTill = 9;
  SaveManager::Instance->UpdateStats();
  enter(goal(), heroObject());
  EXPECT_EQ(SaveManager::Instance->state.packSevenlevelUnlockedTill, 3);
}

TEST_F(GoalTest, WithoutACurrentLevelTheSaveRecordIsLeftAlone) {
  LevelOptions o;
  o.currentLevel = false;
  play("Level1.2", 2, "1.3", o);
  // 4 differs from the 3 that a win of level 2 would store, so an unwanted write would show.
  SaveManager::Instance->state.packSevenlevelUnlockedTill = 4;
  SaveManager::Instance->UpdateStats();
  enter(goal(), heroObject());
  EXPECT_EQ(SaveManager::Instance->state.packSevenlevelUnlockedTill, 4);
  EXPECT_EQ(pref("level1:3"), 1) << "the rest of the win goes on";
}

TEST_F(GoalTest, GoldAwardNeedsFiveHundredGold) {
  // The limit itself counts: 499 does not earn the award and 500 does. The level is loaded anew in
  // each pass, and the static coin count is set only after that, so that the start of the level
  // cannot change it.
  for (int gold : {499, 500}) {
    play("Level1.2", 2, "1.3");
    CoinController::coinCount = gold;
    enter(goal(), heroObject());
    EXPECT_EQ(goal().gold500Comp, gold >= 500) << gold;
  }
}

// ---- the win page's buttons ------------------------------------------------

struct ButtonCase {
  const char* op;
  engine::OpArg arg;
  const char* scene;  // the scene that follows; empty: none
  float timeScale;
  bool background;
};

class WinPageButtonTest : public GoalTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(WinPageButtonTest, EachButtonLeavesAtItsSpeed) {
  const ButtonCase& p = GetParam();
  writeScene("Level1.3", level(3, "1.4"));
  writeScene("Level1.9", level(9, "1.10"));
  play("Level1.2", 2, "1.3");
  enter(goal(), heroObject());
  ASSERT_EQ(eng().timeScale(), 0);
  GoalAccess::setTime(goal(), 12);

  callOp(goal(), p.op, p.arg);
  EXPECT_FLOAT_EQ(eng().timeScale(), p.timeScale);
  // A load must be under way exactly when the case names a scene; the empty name expects none.
  EXPECT_EQ(eng().loading(), std::string(p.scene).size() > 0);
  if (!std::string(p.scene).empty()) {
    if (p.background) {
      EXPECT_EQ(eng().activeScene().name(), "Level1.2");
    }
    // For RestartGame the wanted name is already the active one, so this returns at once. That the
    // level really begins anew is checked in RestartedLevelTimesAFreshRun.
    EXPECT_TRUE(runUntilScene(p.scene));
  } else {
    // nextsateglevel asks for Level1.11, which has no file here. The name reaches the log, the won
    // level stays active and the speed remains 0.
    eng().runFrames(1);
    EXPECT_TRUE(engine::Log::contains("Level1.11"));
    EXPECT_EQ(eng().activeScene().name(), "Level1.2");
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, WinPageButtonTest,
                         ::testing::Values(ButtonCase{"SelectNlevel", {}, "Level1.3", 1.09f, true},
                                           ButtonCase{"Selectlevel", std::string("1.9"), "Level1.9", 1.09f, true},
                                           ButtonCase{"RestartGame", {}, "Level1.2", 1.09f, false},
                                           ButtonCase{"HomeGame", {}, "MainMenu", 1.09f, false},
                                           ButtonCase{"nextsateglevel", {}, "", 0, false}),
                         [](const auto& info) { return std::string(info.param.op); });

TEST_F(GoalTest, RestartedLevelTimesAFreshRun) {
  play("Level1.2", 2, "1.3");
  GoalAccess::setTime(goal(), 50);
  callOp(goal(), "RestartGame");
  eng().runFrames(2);
  // The old clock stood at 50 s. A value below 1 after two frames can only come from a new goal
  // that counts from zero.
  EXPECT_LT(goal().elapsed(), 1);
  EXPECT_FALSE(goal().levelComplete());
}

// ---- the kid goal ----------------------------------------------------------

TEST_F(GoalTest, KidGoalAsksForAnInterstitialOnEveryEntry) {
  LevelOptions o;
  o.goalType = "GoalKid";
  play("Level1.2", 2, "1.3", o);
  // The main goal would store 2 + 1 = 3 for this level. Starting from 1 makes such a write visible
  // in the check further down.
  SaveManager::Instance->state.packSevenlevelUnlockedTill = 1;
  SaveManager::Instance->UpdateStats();
  const int before = interstitialRequests();

  enter(kidGoal(), tagged("Enemy"));
  EXPECT_EQ(interstitialRequests(), before + 1) << "even before the hero arrives";
  EXPECT_FALSE(kidGoal().levelComplete());

  // The request count grows by one for the enemy, by two for the hero's first arrival and by one
  // for his second, which gives before + 4 at the end. The extra request comes only with the first
  // win.
  enter(kidGoal(), heroObject());
  EXPECT_EQ(interstitialRequests(), before + 3) << "the every-entry request and the once-only one";
  EXPECT_TRUE(kidGoal().levelComplete());
  EXPECT_EQ(GoalKid::instance.get(), &kidGoal());
  EXPECT_TRUE(pageShown("Canvas/Levelup"));
  EXPECT_EQ(pref("level1:3"), 1);
  EXPECT_EQ(pref("level1.3"), 1);
  EXPECT_EQ(eng().timeScale(), 0);
  EXPECT_EQ(SaveManager::Instance->state.packSevenlevelUnlockedTill, 1) << "the kid goal leaves pack seven alone";

  enter(kidGoal(), heroObject());
  EXPECT_EQ(interstitialRequests(), before + 4);
}

TEST_F(GoalTest, KidGoalNextButtonLoadsTheNextLevel) {
  LevelOptions o;
  o.goalType = "GoalKid";
  writeScene("Level1.3", level(3, "1.4"));
  play("Level1.2", 2, "1.3", o);
  enter(kidGoal(), heroObject());
  component<engine::Button>("Canvas/Levelup/Next").onClick.invoke();
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
  EXPECT_TRUE(runUntilScene("Level1.3"));
}

// ---- going home early ------------------------------------------------------

class GoHomeTest : public GoalTest {
protected:
  // The number 2 and the successor "1.3" are the same for each scene started here, so a different
  // result for Level1.10 comes from the scene's name.
  void start(const std::string& scene) {
    LevelOptions o;
    o.goHomeZone = true;
    play(scene, 2, "1.3", o);
  }
  goHome& home() { return component<goHome>("Home"); }
};

TEST_F(GoHomeTest, HeroArrivingOpensTheNextLevelStopsEverythingAndGoesToTheWorldMap) {
  start("Level1.2");
  EXPECT_FALSE(pageShown("Canvas/GoHomePage"));
  // The references are taken before the hero arrives, so the same objects can be examined after
  // the trigger has switched them off.
  auto& guard = component<ObjectMove>("Guard");
  engine::Object& mover = object("Mover");
  auto& controls = component<Controls>("Hero");
  // The hero gets a speed in both directions first; without it the zeros checked below would hold
  // even if nothing had stopped him.
  component<engine::Body2D>("Hero").setVelocity({3, 1});

  enter(home(), heroObject());
  EXPECT_TRUE(pageShown("Canvas/GoHomePage"));
  EXPECT_EQ(pref("level1.3"), 1);
  EXPECT_EQ(pref("level1:3"), -1) << "no map lock and no stars";
  EXPECT_EQ(pref("level1:2stars"), -1);
  EXPECT_FALSE(guard.enabled());
  EXPECT_FALSE(mover.activeSelf());
  EXPECT_FALSE(controls.enabled());
  EXPECT_EQ(component<engine::Body2D>("Hero").velocity().x, 0);
  EXPECT_EQ(component<engine::Body2D>("Hero").velocity().y, 0);
  EXPECT_FALSE(heroObject().getComponent<engine::Renderer>()->enabled());

  // The checks on the level come before this frame, because it replaces the level with World1 and
  // the references above end with it.
  eng().runFrames(1);
  EXPECT_EQ(eng().activeScene().name(), "World1");
}

TEST_F(GoHomeTest, OthersPassAndLevelTenOpensNothing) {
  start("Level1.2");
  enter(home(), tagged("PlayerEnmmyhit"));
  EXPECT_FALSE(pageShown("Canvas/GoHomePage"));
  EXPECT_FALSE(eng().loading());

  start("Level1.10");
  enter(home(), heroObject());
  // Level1.10 is the last of its world, so no "level1.11" key appears, yet the hero is still taken
  // to the map.
  EXPECT_EQ(pref("level1.11"), -1);
  eng().runFrames(1);
  EXPECT_EQ(eng().activeScene().name(), "World1");
}

}  // namespace
