// The end of Raje's world as shipped: each level's goal names the next, the
// last level's keys, switched bridges and slow-motion stretch, its way home
// into the world's end page with the stars kept, and the bonus levels' goal
// and camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "actors/ObjectSwitches.h"
#include "actors/Pickups.h"
#include "actors/Slowmotion.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/physics/body2d.h"
#include "engine/platform/desktop.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "flow/Goal.h"
#include "flow/goHome.h"
#include "heroes/main/Controls.h"
#include "menus/WorldStars.h"
#include "presentation/CameraController.h"
#include "progress/CurrentLevel.h"
#include "progress/ProgressKeys.h"

namespace {

namespace fs = std::filesystem;

// The tests open the shipped content itself, not a test copy, so an edit to a level's goal, keys
// or layout can make them fail.
const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";
// One fixed step for every frame, so frame counts read as time: 120 frames pass two seconds to the
// engine, 150 frames two and a half.
constexpr float kFrame = 1.0f / 60.0f;

class WorldEnd : public ::testing::Test {
protected:
  // Controls::move and CurrentLevel::instance are static and outlive an engine, so they are set
  // before the new one is built. The log is cleared first too, which keeps what the engine logs
  // while starting.
  WorldEnd() {
    Controls::move = 1;
    CurrentLevel::instance = nullptr;
    engine::Log::clear();
    engine::Log::setEcho(false);
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
  }
  // The engine and its objects go first, and only then is the static pointer cleared, so the next
  // test does not start with one into a destroyed scene. Echo is switched back on because the
  // setting is shared by the whole process.
  ~WorldEnd() override {
    eng_.reset();
    CurrentLevel::instance = nullptr;
    engine::Log::setEcho(true);
  }
  engine::Engine& eng() { return *eng_; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine::runOneFrame(eng(), kFrame);
  }
  // A failed ASSERT leaves only this helper, not the test that called it. The scene's name is
  // checked after two frames, when the load has had time to take effect.
  void open(const std::string& scene) {
    ASSERT_TRUE(eng().loadScene(scene)) << scene;
    frames(2);
    ASSERT_EQ(eng().activeScene().name(), scene);
  }
  // Throws rather than returning null, so callers can chain on the result. gtest turns the
  // exception into a failure that names the path.
  engine::Object& object(const std::string& path) {
    engine::Object* o = eng().find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  // An object that is missing and one hidden by itself or by a parent both read as not shown.
  bool shown(const std::string& path) {
    engine::Object* o = eng().find(path);
    return o && o->activeInHierarchy();
  }
  std::string spriteOf(const std::string& path) { return object(path).getComponent<engine::Image>()->spriteName(); }
  // Presses the button component directly, without going through Input, so no frame has to pass
  // between the press and the release.
  void click(const std::string& path) {
    auto* b = object(path).getComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->pointerDown();
    b->pointerUp(true);
  }
  float heroX() { return object("Hero").transform().position().x; }
  // Puts the running hero down at x, on the ground, as if he had run there.
  void putHero(float x, float y = 0.05f) {
    engine::Object& hero = object("Hero");
    hero.transform().setPosition({x, y, 0});
    // Without this the speed of an earlier fall or jump would carry over to the new place.
    if (auto* body = hero.getComponent<engine::Body2D>()) body->setVelocity({0, 0});
  }

  std::unique_ptr<engine::Engine> eng_;
};

struct ChainCase {
  int level;
  const char* next;  // the goal's levelToLoad
  bool kids;         // the kids' goal and camera
};

TEST_F(WorldEnd, EachLevelsGoalNamesTheNextAndTheBonusLevelsHaveTheKidsGoalAndCamera) {
  // Level 10 is left out because it goes home instead of naming a next level; it has tests of its
  // own. Level 13 ends the bonus chain with an empty name, and level 9 leads to 1.10, not to the
  // bonus levels.
  const ChainCase cases[] = {{1, "1.2", false},  {2, "1.3", false},  {3, "1.4", false},  {4, "1.5", false},
                             {5, "1.6", false},  {6, "1.7", false},  {7, "1.8", false},  {8, "1.9", false},
                             {9, "1.10", false}, {11, "1.12", true}, {12, "1.13", true}, {13, "", true}};
  for (const auto& c : cases) {
    const std::string scene = ProgressKeys::levelScene(1, c.level);
    SCOPED_TRACE(scene);
    open(scene);
    engine::Object& goal = object("Goal");
    engine::Object& camera = object("Main Camera");
    // A kids' level must also lack the plain goal and camera, so a level carrying both kinds
    // fails.
    if (c.kids) {
      ASSERT_NE(goal.getComponent<GoalKid>(), nullptr);
      EXPECT_EQ(goal.getComponent<Goal>(), nullptr);
      EXPECT_EQ(goal.getComponent<GoalKid>()->levelToLoad, c.next);
      EXPECT_NE(camera.getComponent<CameraControllerkids>(), nullptr);
      EXPECT_EQ(camera.getComponent<CameraController>(), nullptr);
    } else {
      ASSERT_NE(goal.getComponent<Goal>(), nullptr);
      EXPECT_EQ(goal.getComponent<Goal>()->levelToLoad, c.next);
      EXPECT_NE(camera.getComponent<CameraController>(), nullptr);
    }
    EXPECT_EQ(eng().findObjectOfType<goHome>(), nullptr) << "only the world's last level goes home";
  }
  // The last bonus level's page leads home instead.
  open("Level1.13");
  // Two units short of the goal, so he reaches it by running. The loop stops as soon as the page
  // is up, and the assertion after it catches a run of 120 frames without one.
  putHero(object("Goal").transform().position().x - 2.0f);
  for (int i = 0; i < 120 && !shown("Canvas/WinPage"); ++i) frames(1);
  ASSERT_TRUE(shown("Canvas/WinPage"));
  click("Canvas/WinPage/Panel/Next");
  frames(3);
  EXPECT_EQ(eng().activeScene().name(), "MainMenu");
}

TEST_F(WorldEnd, TheWorldsLastLevelTeachesKeysSwitchesAndSlowMotionAndGoesHome) {
  open("Level1.10");
  // An object counts once for each of the three components it carries. The totals are fixed to the
  // level as built, so adding a key or a switch to it means changing them here.
  int keys = 0, switches = 0, slow = 0;
  eng().forEachObject([&](engine::Object& o) {
    keys += o.getComponent<KeyPickup>() ? 1 : 0;
    switches += o.getComponent<ObjectHitActivate>() ? 1 : 0;
    slow += o.getComponent<Slowmotion>() ? 1 : 0;
  });
  EXPECT_EQ(keys, 2);
  EXPECT_EQ(switches, 2);
  EXPECT_EQ(slow, 1);
  auto* home = eng().findObjectOfType<goHome>();
  ASSERT_NE(home, nullptr);
  // He runs towards greater x, so the smaller x is the one he meets first.
  EXPECT_LT(home->transform().position().x, object("Goal").transform().position().x) << "home comes before the flag";
}

// A locked gate and a bridge not yet laid each send Raje back to his
// checkpoint; with the key or the switch taken he runs on.
TEST_F(WorldEnd, AGateWithoutItsKeyAndLavaWithoutItsBridgeSendRajeBack) {
  struct Case {
    const char* what;    // the obstacle
    const char* opener;  // what opens it
    bool opened;
  } cases[] = {{"Gate1", "Key1", false},
               {"Gate1", "Key1", true},
               {"LavaPit1", "Switch1", false},
               {"LavaPit1", "Switch1", true},
               {"LavaPit3", "Switch2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.opened ? " opened" : " closed"));
    open("Level1.10");
    // Both places are read before the hero is moved, while the level is as it was loaded. It is
    // loaded anew for each case, so a key taken in one does not open the gate in the next.
    const float at = object(c.what).transform().position().x;
    const float opener = object(c.opener).transform().position().x;
    if (c.opened) {
      // Up where the jump takes him, under the key or the switch.
      putHero(opener, object(c.opener).transform().position().y - 1.0f);
      frames(3);
    }
    // From 4 units before the obstacle he has 2.5 seconds. Past it means beyond at + 5, a run of
    // at least 9 units. Sent back means below at - 10, at least 6 units behind where he was put
    // down, so a hero merely stopped at the gate satisfies neither check.
    putHero(at - 4.0f);
    frames(150);
    if (c.opened) EXPECT_GT(heroX(), at + 5.0f) << "he ran on past it";
    else EXPECT_LT(heroX(), at - 10.0f) << "he is back at the checkpoint";
    EXPECT_FALSE(shown("Canvas/GameOverPage")) << "it costs time, not the life";
  }
}

TEST_F(WorldEnd, TheWinDemoGoesHomeToTheWorldsEndWhichShowsTheBestStarsKept) {
  engine::Prefs& prefs = eng().prefs();
  // Stars from earlier runs, one of them written by hand out of range.
  prefs.setInt(ProgressKeys::levelStars(1, 1), 3);
  prefs.setInt(ProgressKeys::levelStars(1, 2), 2);
  prefs.setInt(ProgressKeys::levelStars(1, 5), 1);
  prefs.setInt(ProgressKeys::levelStars(1, 9), 7);
  auto* input = eng().subsystem<engine::Input>();
  // The recording returns the name of the level it belongs to but does not load it; the test does
  // that once the replay is set up.
  ASSERT_EQ(input->startReplay(kContent / "demos" / "Level1.10-win.rec"), "Level1.10");
  ASSERT_TRUE(eng().loadScene("Level1.10"));
  // Ends at the quit request or after 9000 frames, 150 seconds of steps, so a replay that no
  // longer gets through cannot hang the test.
  for (int i = 0; i < 60 * 150 && !eng().quitRequested(); ++i) frames(1);
  ASSERT_TRUE(eng().quitRequested());
  ASSERT_EQ(eng().activeScene().name(), "World1");
  // Checked after the level with the slow-motion stretch, so a slowed scale left behind would show
  // up here.
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
  // Asks for the key itself, since a stored 0 would read much like no stars.
  EXPECT_FALSE(prefs.hasKey(ProgressKeys::levelStars(1, 10))) << "the world's last level awards no stars";
  auto* stars = eng().findObjectOfType<WorldStars>();
  ASSERT_NE(stars, nullptr);
  // The 7 stored for level 9 counts as 3, so the total is 3 + 2 + 1 + 3 = 9, out of 9 levels with
  // 3 stars each, 27.
  EXPECT_EQ(stars->total(), 9);
  EXPECT_EQ(object("Canvas/Board/Total").getComponent<engine::Text>()->text, "9 / 27");
  struct Lit {
    int level, star;
    bool on;
  } lit[] = {{1, 3, true}, {2, 2, true}, {2, 3, false}, {5, 1, true}, {5, 2, false}, {3, 1, false}, {9, 3, true}};
  for (const auto& l : lit)
    EXPECT_EQ(spriteOf("Canvas/Board/Levels/Level" + std::to_string(l.level) + "/Star" + std::to_string(l.star)),
              l.on ? "ui_star_on" : "ui_star_off")
        << "level " << l.level << " star " << l.star;
}

TEST_F(WorldEnd, TheWorldsEndLeadsToTheMapOrTheMenuOnce) {
  struct Case {
    const char* button;
    const char* leadsTo;
  } cases[] = {{"MapButton", "World"}, {"MenuButton", "MainMenu"}};
  for (const auto& c : cases) {
    open("World1");
    // The engine lives through both cases and its count goes on, so each case compares with the
    // count just before its own clicks.
    const int before = engine::Audio::of(eng())->playCount("click");
    click(std::string("Canvas/Board/") + c.button);
    // No frame runs between the two clicks, so the page is still there for the second and must
    // itself ignore it.
    click(std::string("Canvas/Board/") + c.button);  // a double press
    EXPECT_EQ(engine::Audio::of(eng())->playCount("click"), before + 1) << "the second press does nothing";
    frames(3);
    EXPECT_EQ(eng().activeScene().name(), c.leadsTo);
  }
}

}  // namespace
