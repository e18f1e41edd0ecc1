/*
 * Plays the hero's level from a scene file and drives it as a player would, with presses at a
 * button's place on screen. The fixture loads the scene afresh for each test, which looks objects
 * up by path, runs frames, and reads the hero, the pages and the time scale. The last test uses no
 * fixture, since its scene must fail to load.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_rect.h"
#include "hero_fixture.h"
#include "presentation/CameraController.h"
#include "services/AdvoraExample.h"

namespace {

// The hero's kit as a level scene would hold it, read from a scene file: the
// fields bind by their names and the on-screen buttons reach the relay.
class HeroSceneTest : public ::testing::Test {
protected:
  HeroSceneTest() : eng_(herotest::heroOptions()) {
    engine::Log::clear();
    eng_.prefs().setInt("Bullet Count", 2);
    // The result is kept rather than asserted here, because gtest's ASSERT macros return from the
    // function and cannot be used in a constructor.
    loaded_ = eng_.loadSceneFile(std::string(GAME_TEST_DATA) + "/hero_content/scenes/Arena.json");
  }
  engine::Engine& eng() { return eng_; }
  // An object by its path, shown or hidden.
  engine::Object& obj(const std::string& path) {
    engine::Object* found = nullptr;
    eng_.forEachObject([&](engine::Object& o) {
      if (!found && o.path() == path) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  Controls& hero() { return *obj("Hero").getComponent<Controls>(); }
  // Presses and releases a button where it is drawn, as a finger would.
  void tap(const std::string& path, int framesHeld = 1) {
    // The place is worked out before the press and reused for the release, since a press can hide
    // its button, as Jump does. A button at x 100 that is 40 wide is hit at x 120.
    engine::Rect r = obj(path).getComponent<engine::UiRect>()->screenRect();
    engine::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
    auto* ui = engine::Ui::of(eng_);
    ui->pointerDown(0, at);
    eng_.runFrames(framesHeld);
    ui->pointerUp(0, at);
  }

  engine::Engine eng_;
  bool loaded_ = false;
};

TEST_F(HeroSceneTest, TheSceneLoadsWithEveryFieldBound) {
  ASSERT_TRUE(loaded_);
  eng().runFrames(1);
  Controls& h = hero();
  EXPECT_FLOAT_EQ(h.movespeed, 4);
  EXPECT_TRUE(h.CamaraShek);
  EXPECT_TRUE(h.yakıtresmi) << "the energy bar binds under its own name";
  EXPECT_EQ(h.groundCheck.get(), &obj("Hero/Feet").transform());
  EXPECT_TRUE(h.whatIsGround.contains(eng().layerIndex("Ground")));
  EXPECT_TRUE(h.theLevelManager);
  EXPECT_TRUE(obj("Main Camera").getComponent<CameraController>()->target);
}

TEST_F(HeroSceneTest, OnScreenButtonsDriveTheHero) {
  ASSERT_TRUE(loaded_);
  eng().runFrames(20);
  ASSERT_TRUE(hero().onGround);
  tap("Canvas/Jump");
  auto* skel = obj("Hero").getComponent<engine::SkeletonAnimation>();
  EXPECT_EQ(skel->state().current(0)->animation, "Raje Jump2");
  EXPECT_GT(obj("Hero").getComponent<engine::Body2D>()->velocity().y, 5.0f);
  EXPECT_FALSE(obj("Canvas/Jump").activeSelf());

  eng().runFrames(60);
  tap("Canvas/Duck", 10);
  // No frame has run since the finger lifted, so the duck still counts as held; the next frame
  // takes the release in.
  EXPECT_TRUE(hero().duckHeld());
  eng().runFrames(1);
  EXPECT_FALSE(hero().DuckBool) << "released with the finger";
  EXPECT_FALSE(hero().duckHeld());
  EXPECT_TRUE(obj("Hero/Body").activeSelf());
}

TEST_F(HeroSceneTest, PauseAndResumeThroughTheirButtons) {
  ASSERT_TRUE(loaded_);
  eng().runFrames(5);
  tap("Canvas/Pause");
  EXPECT_EQ(eng().timeScale(), 0.0f);
  EXPECT_TRUE(obj("Canvas/PausePage").activeSelf());
  EXPECT_TRUE(AdvoraExample::bannerView);
  tap("Canvas/PausePage/Resume");
  EXPECT_EQ(eng().timeScale(), 1.0f);
  EXPECT_FALSE(obj("Canvas/PausePage").activeSelf());
  EXPECT_FALSE(AdvoraExample::bannerView);
}

TEST_F(HeroSceneTest, RunningIntoTheGapEndsTheLevel) {
  ASSERT_TRUE(loaded_);
  // At most 720 frames, twelve seconds at 60 a second, and fewer once the end of the level sets
  // the time scale to 0. If that never comes, the loop still ends and the checks below fail.
  for (int i = 0; i < 60 * 12 && eng().timeScale() > 0; ++i) eng().runFrames(1);
  EXPECT_FALSE(obj("Hero").activeSelf());
  EXPECT_TRUE(obj("Canvas/GameOver").activeSelf());
  EXPECT_EQ(obj("Canvas/Lives").getComponent<engine::Text>()->text, "Lives x 0");
  EXPECT_EQ(eng().timeScale(), 0.0f);
  EXPECT_GT(obj("Hero").transform().position().x, 24.0f) << "he ran to the end of the ground";
}

TEST(HeroSceneCheck, ASkeletonWithoutTheHerosAnimationsIsRefused) {
  engine::Engine e(herotest::heroOptions());
  engine::Log::clear();
  char tmpl[] = "/tmp/hero-scene-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::filesystem::path file = std::filesystem::path(tmpl) / "Plain.json";
  // The unnamed stream closes at the end of this statement, so the text is written out before the
  // load reads it.
  std::ofstream(file) << R"({"name": "Plain", "objects": [{"name": "Hero", "components": [
      {"type": "SkeletonAnimation", "skeleton": "plain", "animation": "Raje Run"}, {"type": "Controls"}]}]})";
  EXPECT_FALSE(e.loadSceneFile(file));
  EXPECT_TRUE(engine::Log::contains("Raje Block"));
  EXPECT_TRUE(engine::Log::contains("Raje Attack 1"));
  std::filesystem::remove_all(tmpl);
}

}  // namespace
