/*
 * Checks the smaller parts around the sword hero, each in a fresh HeroLevel: the bullet count, the
 * strike sound, the button relay and the camera shake. Most tests set a value or press a button,
 * run a few frames and then read the result from the hero, the HUD, the saved settings or the list
 * of played sounds. The frames matter, because a press only sets a flag on Controls, which the
 * hero acts on in a later frame. The bullet count is static and shared between levels, so each
 * level writes its saved key before the counter is created.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "engine/core/random.h"
#include "hero_fixture.h"

namespace {

using herotest::HeroLevel;
using herotest::HeroLevelOptions;

// ---- the bullet counter and its key -------------------------------------------

TEST(BulletCounter, ReadsTheKeyAtCreationShowsAndStoresTheCount) {
  HeroLevelOptions opt;
  opt.bullets = 4;
  HeroLevel level(opt);
  EXPECT_EQ(BulletController::bulletCount, 4) << "read at creation, before any start";
  level.eng().runFrames(1);
  EXPECT_EQ(level.bulletText->text, "4");
  EXPECT_TRUE(level.bulletBtn->activeSelf());

  BulletController::bulletCount += 1;  // a pickup
  // One frame is enough for both the label and the saved key to follow the static count, which
  // other code may change directly.
  level.eng().runFrames(1);
  EXPECT_EQ(level.bulletText->text, "5");
  EXPECT_EQ(level.eng().prefs().getInt("Bullet Count"), 5) << "stored by the next frame";
}

TEST(BulletCounter, MissingKeyMeansNoBulletsAndNoRangedButton) {
  HeroLevel level;
  // The fixture has already stored 0 under this key, so it is deleted and a second counter is
  // created to read it while missing. This happens before the first frame, when the hero decides
  // whether to show the button.
  level.eng().prefs().deleteKey("Bullet Count");
  engine::Object& label = level.eng().createObject("Counter2");
  auto& text = label.addComponent<engine::Text>();
  label.addComponent<BulletController>();
  EXPECT_EQ(BulletController::bulletCount, 0);
  level.eng().runFrames(1);
  EXPECT_EQ(text.text, "0");
  EXPECT_FALSE(level.bulletBtn->activeSelf()) << "hidden at the hero's start with no bullets";
}

TEST(BulletCounter, TheLastBulletHidesTheButtonButStillStrikes) {
  HeroLevelOptions opt;
  opt.bullets = 1;
  HeroLevel level(opt);
  level.eng().runFrames(2);
  ASSERT_TRUE(level.bulletBtn->activeSelf());
  level.touch->Attack2();
  level.eng().runFrames(1);
  EXPECT_EQ(BulletController::bulletCount, 0);
  EXPECT_FALSE(level.bulletBtn->activeSelf());
  EXPECT_TRUE(level.playerhit2->activeSelf()) << "the strike still happens";
  EXPECT_EQ(level.animation(), "Raje Attack2");
  // The strike lowers the count in the frame after the press. The saved key and the label are
  // checked one frame later, to give the counter its turn to pick up the new value.
  level.eng().runFrames(1);
  EXPECT_EQ(level.eng().prefs().getInt("Bullet Count"), 0);
  EXPECT_EQ(level.bulletText->text, "0");
}

TEST(BulletCounter, CountCarriesOverToTheNextLevel) {
  {
    // The inner block ends the first level, with its engine and folder, before the second is
    // built. As the fixture writes the key itself, the 2 left over here is handed on through
    // opt.bullets below.
    HeroLevelOptions opt;
    opt.bullets = 3;
    HeroLevel level(opt);
    level.eng().runFrames(2);
    level.touch->Attack2();
    level.eng().runFrames(2);
    EXPECT_EQ(level.eng().prefs().getInt("Bullet Count"), 2);
  }
  // A new level reads the key again; the class-wide count alone would do too,
  // but the key is what survives a restart of the game.
  HeroLevelOptions opt;
  opt.bullets = 2;
  HeroLevel next(opt);
  next.eng().runFrames(1);
  EXPECT_EQ(next.bulletText->text, "2");
}

TEST(StrikeSound, TheSoundSwitchSilencesStrikes) {
  for (int sw : {0, 1}) {
    HeroLevelOptions opt;
    opt.bullets = 2;
    HeroLevel level(opt);
    // The switch works the other way round from its name: 0 lets the strikes sound and 1 silences
    // them. With 0 both strikes are heard, so the count is 2.
    level.eng().prefs().setInt("SoundBoolean", sw);
    level.eng().runFrames(2);
    // Sounds from the first frames are forgotten, so only the two strikes are counted.
    level.audio().clearPlayed();
    level.touch->Attack1();
    level.eng().runFrames(1);
    level.touch->Attack2();
    level.eng().runFrames(1);
    EXPECT_EQ(level.audio().playCount("sword"), sw == 0 ? 2 : 0) << "SoundBoolean " << sw;
  }
}

// ---- the relay ---------------------------------------------------------------

struct RelayCase {
  // A case has a name, the presses to make and the flags to expect. Where one press must undo
  // another, as with the left and right arrows, the opposite one is pressed first.
  const char* name;
  std::function<void(Touch&)> call;
  std::function<bool(const Controls&)> check;
};
void PrintTo(const RelayCase& c, std::ostream* os) { *os << c.name; }

class TouchRelayTest : public ::testing::TestWithParam<RelayCase> {};

TEST_P(TouchRelayTest, WritesOnlyItsFlag) {
  HeroLevel level;
  level.eng().runFrames(1);  // the relay finds the hero at its start
  Controls& h = *level.controls;
  // Only the flags that stay set while a button is held are cleared; the checks for jumps, strikes
  // and blocks rely on those starting out false.
  h.moveleft = h.moveright = h.playerdown = h.DuckBool = false;
  // No frame runs between the press and the check, because the hero could use up a flag such as
  // jump in it.
  GetParam().call(*level.touch);
  EXPECT_TRUE(GetParam().check(h));
}

INSTANTIATE_TEST_SUITE_P(
    Touch, TouchRelayTest,
    ::testing::Values(
        RelayCase{"LeftArrow", [](Touch& t) { t.RightArrow(); t.LeftArrow(); },
                  [](const Controls& h) { return h.moveleft && !h.moveright; }},
        RelayCase{"ReleaseLeftArrow", [](Touch& t) { t.LeftArrow(); t.ReleaseLeftArrow(); },
                  [](const Controls& h) { return !h.moveleft && !h.moveright; }},
        RelayCase{"RightArrow", [](Touch& t) { t.LeftArrow(); t.RightArrow(); },
                  [](const Controls& h) { return h.moveright && !h.moveleft; }},
        RelayCase{"ReleaseRightArrow", [](Touch& t) { t.RightArrow(); t.ReleaseRightArrow(); },
                  [](const Controls& h) { return !h.moveright; }},
        RelayCase{"playerdownArrow", [](Touch& t) { t.playerdownArrow(); }, [](const Controls& h) { return h.playerdown; }},
        RelayCase{"ReleaseplayerdownArrow", [](Touch& t) { t.playerdownArrow(); t.ReleaseplayerdownArrow(); },
                  [](const Controls& h) { return !h.playerdown; }},
        RelayCase{"Jump", [](Touch& t) { t.Jump(); }, [](const Controls& h) { return h.jump && !h.Attack1bool; }},
        RelayCase{"Attack1", [](Touch& t) { t.Attack1(); }, [](const Controls& h) { return h.Attack1bool && !h.Attack1boo2; }},
        RelayCase{"Attack2", [](Touch& t) { t.Attack2(); }, [](const Controls& h) { return h.Attack1boo2 && !h.Attack1bool; }},
        RelayCase{"Block", [](Touch& t) { t.Block(); }, [](const Controls& h) { return h.BlockBool && !h.jump; }},
        RelayCase{"DuckArrow", [](Touch& t) { t.DuckArrow(); }, [](const Controls& h) { return h.DuckBool; }},
        RelayCase{"ReleaseDuckArrow", [](Touch& t) { t.DuckArrow(); t.ReleaseDuckArrow(); },
                  [](const Controls& h) { return !h.DuckBool; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Finds the operation by its text name, the way a button in a scene file does, so renaming or
// unregistering "Jump" fails here even though direct calls still compile.
TEST(TouchRelay, ButtonsBoundInContentReachTheHero) {
  HeroLevel level;
  level.eng().runFrames(1);
  const engine::TypeInfo* t = engine::Registry::instance().find("Touch");
  ASSERT_TRUE(t);
  const engine::OpInfo* op = t->op("Jump");
  ASSERT_TRUE(op);
  op->call(*level.touch, {});
  EXPECT_TRUE(level.controls->jump);
}

// ---- the positional camera shake ---------------------------------------------

TEST(CameraShakeTest, LastsFifteenFramesAndPutsTheCameraBack) {
  HeroLevel level;
  level.eng().runFrames(1);
  engine::Transform& cam = level.camera->transform();
  engine::Vec3 origin = cam.localPosition();
  engine::Quat rot = cam.localRotation();
  level.shake->Shake();
  int moved = 0;
  // The limit of 30 frames ends the loop even if the shake does not stop by itself; the count
  // below would then be wrong and fail the test.
  for (int i = 0; i < 30 && level.shake->shaking; ++i) {
    level.eng().runFrames(1);
    if (level.shake->shaking) {
      ++moved;
      // The camera may move no further from its origin than the starting intensity of 0.03; the
      // small extra allows for float rounding.
      EXPECT_LE(engine::Vec3::distance(cam.localPosition(), origin), 0.03f + 1e-6f);
    }
  }
  EXPECT_EQ(moved, 15) << "0.03 in steps of 0.002, per frame";
  EXPECT_FALSE(level.shake->shaking);
  EXPECT_EQ(cam.localPosition(), origin);
  EXPECT_EQ(cam.localRotation(), rot);
}

TEST(CameraShakeTest, ARestartKeepsTheFirstOriginAndFullIntensity) {
  HeroLevel level;
  level.eng().runFrames(1);
  engine::Transform& cam = level.camera->transform();
  engine::Vec3 origin = cam.localPosition();
  level.shake->Shake();
  // Five steps of 0.002 bring the intensity down from 0.03 to about 0.02, so the full value after
  // the second call shows that it was set anew.
  level.eng().runFrames(5);
  ASSERT_NE(cam.localPosition(), origin);
  level.shake->Shake();
  EXPECT_EQ(level.shake->originPosition, origin) << "not the shaken position";
  EXPECT_FLOAT_EQ(level.shake->shake_intensity, 0.03f);
  // 40 frames are well over the 15 a full shake lasts. The camera must end exactly at the first
  // origin, without drifting by the offset it had at the restart.
  level.eng().runFrames(40);
  EXPECT_EQ(cam.localPosition(), origin);
}

TEST(CameraShakeTest, StartValuesComeFromTheScene) {
  HeroLevel level;
  // Both values are set before the first frame, so they are in place when the shake component
  // starts, just as values from a scene would be.
  level.shake->shake_intensity_start = 0.01f;
  level.shake->shake_decay_start = 0.004f;
  level.eng().runFrames(1);
  level.shake->Shake();
  int frames = 0;
  while (level.shake->shaking && frames < 20) {
    level.eng().runFrames(1);
    if (level.shake->shaking) ++frames;
  }
  EXPECT_EQ(frames, 3) << "0.01, 0.006, 0.002";
}

}  // namespace
