// The end screens of the flat level series: the win screen's unlock table,
// one load per page, and the game-over components' delays, pages and buttons.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "flow/EndGame.h"
#include "flow/HitOver1.h"
#include "flow/LevelDeciderScript.h"
#include "flow/MenuManager.h"
#include "flow/hitOver.h"
#include "level_fixture.h"
#include "presentation/CameraShakenew.h"
#include "progress/ProgressKeys.h"

namespace {

using leveltest::Json;

// Each test runs on a small game written to the fixture's own folder, not on the shipped levels.
// `level` builds a scene with a win screen and a game-over page, the tests press buttons or send
// contacts directly, and `written` and `sceneAfterSwitch` report what was unlocked and where the
// game went.
class EndScreens : public leveltest::LevelFixture {
protected:
  // The build list and the empty scenes are on disk before the engine is made. A time scale of 1
  // makes a frame 1/60 s of game time, which `seconds` relies on.
  EndScreens() {
    // A build list of its own: the flat levels the table names, and the menus.
    Json scenes = Json::array({"MainMenu", "World"});
    // Levels left out of this list, such as Level8Final, count as not built; the missing-scene
    // cases depend on that.
    for (int n : {1, 2, 7, 29, 30}) scenes.push_back(ProgressKeys::flatLevelScene(n));
    write(dir_ / "build.json", {{"scenes", scenes}});
    for (auto& s : scenes) writeScene(s.get<std::string>(), Json::array());
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{dir_, true, false});
    eng().setTimeScale(1);
  }

  // A flat level with a win screen, a game-over page and whatever `more` adds.
  void level(const std::string& name, Json more = Json::array()) {
    // "Page" carries the win screen's component, while "GameOverPage" is a bare object that tests
    // name in a component's `gameOverScreen` field. The frame run after the load lets the
    // components start, which is when some of them hide their page.
    Json objects = Json::array({{{"name", "Page"}, {"components", {{{"type", "LevelDeciderScript"}}}}},
                                {{"name", "GameOverPage"}}});
    for (auto& o : more) objects.push_back(o);
    load(name, objects);
    eng().runFrames(1);
  }
  LevelDeciderScript& decider() { return component<LevelDeciderScript>("Page"); }
  // An object by name, shown or hidden.
  engine::Object& any(const std::string& name) {
    engine::Object* found = nullptr;
    eng().forEachObject([&](engine::Object& o) {
      if (o.name() == name && !o.destroyRequested()) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + name);
    return *found;
  }
  bool pageShown() { return any("GameOverPage").activeSelf(); }
  // A load is only requested by the call and carried out in the next frame, so one frame must pass
  // before the name is read.
  std::string sceneAfterSwitch() {
    eng().runFrames(1);
    return eng().activeScene().name();
  }
  // The flat-series keys that hold a value, as "level7=1 currentlevel=7".
  std::string written() {
    std::string out;
    // The loop goes one past level 30, so an unlock beyond the end of the series would show up in
    // the string.
    for (int n = 1; n <= 31; ++n)
      if (prefs().hasKey(ProgressKeys::flatLevel(n)))
        out += (out.empty() ? "" : " ") + ProgressKeys::flatLevel(n) + "=" + std::to_string(prefs().getInt(ProgressKeys::flatLevel(n)));
    if (prefs().hasKey(ProgressKeys::currentLevel))
      out += (out.empty() ? "" : " ") + std::string("currentlevel=") + std::to_string(prefs().getInt(ProgressKeys::currentLevel));
    return out;
  }
  // Runs frames until `seconds` of game time have passed (at time scale 1).
  void seconds(double s) { eng().runFrames(static_cast<int>(s * 60 + 0.5)); }
};

struct UnlockCase {
  const char* playing;  // the active scene
  const char* op;       // "next" or "menu"
  const char* arg;
  const char* written;
};

TEST_F(EndScreens, WinScreenUnlocksByTheTable) {
  // "next" takes the level to unlock from its argument: it must be a later level than the one
  // played, spelled exactly and no higher than 30, so Level07Final and Level31Final unlock
  // nothing. "menu" ignores its argument for this and unlocks the level after the one played:
  // leaving Level7Final writes level8, while Level30Final and World have no successor to write.
  const UnlockCase cases[] = {
      {"Level1Final", "next", "Level7Final", "level7=1 currentlevel=7"},
      {"Level1Final", "next", "Level2Final", "level2=1 currentlevel=2"},
      {"Level29Final", "next", "Level30Final", "level30=1 currentlevel=30"},
      {"Level2Final", "next", "Level1Final", ""},
      {"Level1Final", "next", "World", ""},
      {"Level1Final", "next", "Level07Final", ""},
      {"Level1Final", "next", "Level31Final", ""},
      {"Level29Final", "menu", "World", "level30=1 currentlevel=30"},
      {"Level1Final", "menu", "MainMenu", "level2=1 currentlevel=2"},
      {"Level7Final", "menu", "Level7Final", "level8=1 currentlevel=8"},
      {"Level30Final", "menu", "World", ""},
      {"World", "menu", "Level2Final", ""},
  };
  for (const UnlockCase& c : cases) {
    SCOPED_TRACE(std::string(c.playing) + " " + c.op + "(" + c.arg + ")");
    // Keys from the previous row would otherwise appear in this row's string. The log is cleared
    // after the load for the same reason, so only lines logged by the press can match.
    prefs().deleteAll();
    level(c.playing);
    engine::Log::clear();
    if (std::string(c.op) == "next")
      decider().WinScreenNextLevel(c.arg);
    else
      decider().WinScreenMainMenu(c.arg);
    EXPECT_EQ(written(), c.written);
    if (std::string(c.op) == "menu") {
      EXPECT_TRUE(engine::Log::contains(std::string("clevel") + c.playing));
    }
    // A target outside the build list leaves the game in the scene being played, as with
    // Level31Final pressed in Level1Final.
    bool built = eng().buildIndexOf(c.arg) >= 0;
    EXPECT_EQ(sceneAfterSwitch(), built ? c.arg : c.playing) << "the named scene is loaded when it is built";
  }
}

TEST_F(EndScreens, RetryAndLoseButtonsLoadWithoutUnlocking) {
  using Op = void (LevelDeciderScript::*)(std::string);
  // All three buttons take a scene name and must do the same here, so one body runs them through a
  // member pointer.
  for (Op op : {&LevelDeciderScript::WinScreenRetry, &LevelDeciderScript::LooseScreenRetry,
                &LevelDeciderScript::LooseScreenMainMenu}) {
    prefs().deleteAll();
    level("Level1Final");
    // The game is frozen as it is under an end page, and the 0 must still be there after the scene
    // switch.
    eng().setTimeScale(0);
    (decider().*op)("Level7Final");
    EXPECT_EQ(written(), "");
    EXPECT_EQ(sceneAfterSwitch(), "Level7Final");
    EXPECT_EQ(eng().timeScale(), 0.0f) << "the screens leave the time scale alone";
  }
}

TEST_F(EndScreens, APageLoadsOnceButAMissingSceneLeavesItsButtonsWorking) {
  level("Level1Final");
  decider().WinScreenNextLevel("Level2Final");
  EXPECT_TRUE(decider().loadStarted());
  // This would write level7 and currentlevel=7 if the page still listened, so the unchanged string
  // shows that both later presses were ignored.
  decider().WinScreenNextLevel("Level7Final");
  decider().WinScreenMainMenu("World");
  EXPECT_EQ(written(), "level2=1 currentlevel=2") << "presses after the first load do nothing";
  EXPECT_EQ(sceneAfterSwitch(), "Level2Final");

  prefs().deleteAll();
  level("Level29Final");
  decider().WinScreenNextLevel("Level30Final");
  EXPECT_EQ(sceneAfterSwitch(), "Level30Final");
  prefs().deleteAll();
  level("Level7Final");
  // The page counts a load as started only when the scene exists, so the menu button below still
  // works.
  decider().WinScreenNextLevel("Level8Final");  // not built: logged, the page stays
  EXPECT_FALSE(decider().loadStarted());
  EXPECT_EQ(sceneAfterSwitch(), "Level7Final");
  decider().WinScreenMainMenu("World");
  EXPECT_EQ(sceneAfterSwitch(), "World");
  // Level 8 is unlocked even though its scene is missing: progress does not depend on the load.
  EXPECT_EQ(prefs().getInt("level8"), 1);
}

// Builds an object whose trigger collider comes before the component under test.
Json withTrigger(const std::string& name, Json component) {
  return {{"name", name},
          {"components", {{{"type", "BoxCollider2D"}, {"isTrigger", true}}, std::move(component)}}};
}

// The second contact comes 0.3 s after the first and starts a routine of its own. The page is
// hidden at 0.55 s and shown at 0.65 s after the first contact, so the delay lies between the two;
// the second routine is then still waiting.
TEST_F(EndScreens, TwoHitOverContactsShowThePageOnceAndBothFreezeTheGame) {
  level("Level1Final", {withTrigger("Over", {{"type", "HitOver1"}, {"gameOverScreen", "GameOverPage"}})});
  // `HitOver1` does not hide its page at start, unlike `hitOver` and `MenuManager`, so the test
  // does it.
  any("GameOverPage").setActive(false);
  auto& over = component<HitOver1>("Over");
  enter(over, tagged("Player"));
  enter(over, tagged("Enemy"));
  EXPECT_EQ(over.runningRoutines(), 0) << "only \"HitOver\" ends the level";
  enter(over, tagged("HitOver"));
  seconds(0.3);
  enter(over, tagged("HitOver"));
  EXPECT_EQ(over.runningRoutines(), 2);
  seconds(0.25);
  EXPECT_FALSE(pageShown()) << "0.55 s after the first contact";
  EXPECT_EQ(eng().timeScale(), 1.0f);
  seconds(0.1);
  EXPECT_TRUE(pageShown());
  EXPECT_EQ(eng().timeScale(), 0.0f);
  // The second routine is still waiting; let the game run again to see it act.
  eng().setTimeScale(1);
  seconds(0.35);
  EXPECT_EQ(eng().timeScale(), 0.0f) << "the second contact's routine freezes the game too";
  EXPECT_EQ(over.runningRoutines(), 0);
}

TEST_F(EndScreens, HitOverOneSwitchedOffCancelsItsPage) {
  level("Level1Final", {withTrigger("Over", {{"type", "HitOver1"}, {"gameOverScreen", "GameOverPage"}})});
  any("GameOverPage").setActive(false);
  auto& over = component<HitOver1>("Over");
  enter(over, tagged("HitOver"));
  over.setEnabled(false);
  // One second is well past the delay of at most 0.65 s, so a routine that had survived the
  // switch-off would have shown the page.
  seconds(1);
  EXPECT_FALSE(pageShown());
  EXPECT_EQ(eng().timeScale(), 1.0f);
}

TEST_F(EndScreens, HitOverShowsItsPageAThirteenthOfASecondAfterTheHeroTouches) {
  // The touch also shakes the camera, so the scene needs a main camera that carries the shake
  // component.
  level("Level1Final", {{{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", {{{"type", "CameraShakenew"}}}}},
                        withTrigger("Spikes", {{"type", "hitOver"}, {"gameOverScreen", "GameOverPage"}})});
  auto& spikes = component<hitOver>("Spikes");
  EXPECT_EQ(hitOver::instance.get(), &spikes);
  EXPECT_FALSE(pageShown()) << "hidden at start";
  auto& shake = component<CameraShakenew>("Main Camera");
  // This tag neither shakes the camera nor starts the countdown; only the "Player" contact below
  // does.
  enter(spikes, tagged("PlayerEnmmyhit"));
  EXPECT_FALSE(shake.Shaking);
  EXPECT_EQ(spikes.runningRoutines(), 0);

  enter(spikes, tagged("Player"));
  EXPECT_TRUE(shake.Shaking) << "the camera shakes at the touch";
  // Seven frames and then two more bracket the delay: the page must appear after 0.117 s and by
  // 0.150 s.
  eng().runFrames(7);  // 0.117 s: the game still runs
  EXPECT_FALSE(pageShown());
  EXPECT_EQ(eng().timeScale(), 1.0f);
  eng().runFrames(2);  // 0.15 s
  EXPECT_TRUE(pageShown());
  EXPECT_EQ(eng().timeScale(), 0.0f);
}

struct ButtonCase {
  const char* type;
  bool home;
};

TEST_F(EndScreens, GameOverButtonsRestoreTheSpeedAndLeave) {
  const ButtonCase cases[] = {{"HitOver1", true}, {"HitOver1", false}, {"hitOver", true},
                              {"hitOver", false}, {"MenuManager", true}, {"MenuManager", false}};
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.home ? " home" : " restart"));
    // The load is only requested here and the file is read at the switch in the next frame, so the
    // scene can still be rewritten on the line below.
    ASSERT_TRUE(eng().loadScene("Level7Final"));
    writeScene("Level7Final", {{{"name", "Owner"}, {"components", {{{"type", c.type}, {"gameOverScreen", "Page"}}}}},
                               {{"name", "Page"}}});
    eng().runFrames(2);
    ASSERT_EQ(eng().activeScene().name(), "Level7Final");
    if (std::string(c.type) != "HitOver1") {
      EXPECT_FALSE(any("Page").activeSelf()) << "MenuManager and hitOver hide their page at start";
    }
    eng().setTimeScale(0);
    engine::Object& owner = object("Owner");
    // The three types are driven by name through the registry, so one loop covers them without a
    // branch for each.
    const engine::TypeInfo* ti = engine::Registry::instance().find(c.type);
    ASSERT_NE(ti, nullptr);
    engine::Component* comp = owner.getComponent(ti->type);
    ti->op(c.home ? "GameOverHome" : "GameOverRestart")->call(*comp, {});
    EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
    // Kept for comparing addresses only. After the switch the old object may be gone, so the
    // pointer must not be dereferenced.
    engine::Object* before = &owner;
    eng().runFrames(1);
    EXPECT_EQ(eng().activeScene().name(), c.home ? "MainMenu" : "Level7Final");
    if (!c.home) {
      EXPECT_NE(eng().find("Owner"), before) << "the level is built afresh";
    }
  }
}

TEST_F(EndScreens, EndGameStartsTheLevelOverOnlyForCollidables) {
  ASSERT_TRUE(eng().loadScene("Level2Final"));
  writeScene("Level2Final", {withTrigger("End", {{"type", "EndGame"}}), {{"name", "Marker"}}});
  eng().runFrames(1);
  // The file still says "Marker", so finding "Moved" proves that the scene was not rebuilt and
  // missing it proves that it was.
  object("Marker").setName("Moved");
  // Half speed differs from both 1 and 1.09, so a reset to either would be noticed at the end.
  eng().setTimeScale(0.5f);
  enter(component<EndGame>("End"), tagged("Player"));
  eng().runFrames(1);
  EXPECT_NE(eng().find("Moved"), nullptr) << "a hero does not restart it";
  enter(component<EndGame>("End"), tagged("Collidable"));
  eng().runFrames(1);
  EXPECT_EQ(eng().activeScene().name(), "Level2Final");
  EXPECT_EQ(eng().find("Moved"), nullptr) << "built afresh";
  EXPECT_FLOAT_EQ(eng().timeScale(), 0.5f) << "the time scale is not changed";
}

}  // namespace
