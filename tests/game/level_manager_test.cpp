/*
 * Each test builds a HeroLevel of its own, runs a frame or settles it so that starting values are
 * in place, then drives the level manager directly and reads hearts, texts, pages and the time
 * scale back from the scene. Hurts change the health and redraw the hearts at once, but health at
 * or below zero ends the level only when the next frame runs, so the tests check both sides of
 * that frame. The last two tests do the same for ResetOnRespawn, with and without a body.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "flow/ResetOnRespawn.h"
#include "hero_fixture.h"

namespace {

using herotest::HeroLevel;
using herotest::HeroLevelOptions;

std::vector<std::string> heartNames(HeroLevel& level) {
  std::vector<std::string> out;
  for (auto* h : level.hearts) out.push_back(h->spriteName());
  return out;
}

struct HeartCase {
  int health;
  std::vector<std::string> hearts;
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of HeartCase; a
// failing case then prints its health.
void PrintTo(const HeartCase& c, std::ostream* os) { *os << "health " << c.health; }

class HeartDisplayTest : public ::testing::TestWithParam<HeartCase> {};

TEST_P(HeartDisplayTest, TwoPointsPerHeart) {
  HeroLevel level;
  // The first frame gives HealthCount its starting value, so the case's own number goes in
  // afterwards.
  level.eng().runFrames(1);
  level.manager->HealthCount = GetParam().health;
  level.manager->updateHeart();
  EXPECT_EQ(heartNames(level), GetParam().hearts) << "health " << GetParam().health;
}

const std::string F = "heart_full", H = "heart_half", E = "heart_empty";

// A full heart stands for two points and a half heart for one, so 5 shows full, full, half.
// Numbers outside 0 to 6 are not clamped: 7 and 100 show three empty hearts, just as -3 does.
INSTANTIATE_TEST_SUITE_P(LevelManager, HeartDisplayTest,
                         ::testing::Values(HeartCase{6, {F, F, F}}, HeartCase{5, {F, F, H}}, HeartCase{4, {F, F, E}},
                                           HeartCase{3, {F, H, E}}, HeartCase{2, {F, E, E}}, HeartCase{1, {H, E, E}},
                                           HeartCase{0, {E, E, E}}, HeartCase{-3, {E, E, E}}, HeartCase{7, {E, E, E}},
                                           HeartCase{100, {E, E, E}}));

TEST(LevelManagerTest, StartFillsHealthAndCoinsButDrawsNothing) {
  HeroLevelOptions opt;
  // An odd maximum tells drawn hearts from undrawn ones: updateHeart would turn 5 into full, full,
  // half, so three full hearts below mean nothing has drawn them yet.
  opt.maxHealth = 5;
  HeroLevel level(opt);
  level.eng().runFrames(1);
  EXPECT_EQ(level.manager->HealthCount, 5);
  EXPECT_EQ(level.coinText->text, "0000");
  EXPECT_EQ(level.liveText->text, "Lives x 1") << "the scene's own text stays until the first death";
  EXPECT_EQ(heartNames(level), (std::vector<std::string>{F, F, F})) << "hearts are not drawn at start";
  EXPECT_EQ(level.manager->lives(), 1);
  EXPECT_EQ(level.manager->player(), level.controls);
}

TEST(LevelManagerTest, HurtsOneByOneEndInGameOver) {
  HeroLevel level;
  level.settle();
  // Health starts at 6, so these are the hearts for 5, 4, 3, 2, 1 and 0.
  const std::vector<std::vector<std::string>> expected{
      {F, F, H}, {F, F, E}, {F, H, E}, {F, E, E}, {H, E, E}, {E, E, E}};
  for (size_t i = 0; i < expected.size(); ++i) {
    level.manager->HurtPlayer(1);
    EXPECT_EQ(heartNames(level), expected[i]) << "after hurt " << i + 1;
    // Reading 0.3 after every hurt shows that the knockback is set afresh and does not pile up.
    EXPECT_FLOAT_EQ(level.controls->knockbackLeft(), 0.3f) << "each hurt knocks the hero back";
    // The last hurt gets its frame after the loop, because that frame is the one that ends the
    // level.
    if (i + 1 < expected.size()) {
      level.eng().runFrames(1);
      EXPECT_FALSE(level.gameOver->activeSelf());
    }
  }
  level.eng().runFrames(1);
  EXPECT_TRUE(level.gameOver->activeSelf());
  EXPECT_FALSE(level.hero->activeSelf());
  EXPECT_EQ(level.liveText->text, "Lives x 0");
  EXPECT_EQ(level.eng().timeScale(), 0.0f);
}

TEST(LevelManagerTest, OneBigHurtEndsTheLevelOnTheNextFrameAndOnlyOnce) {
  HeroLevel level;
  level.settle();
  level.manager->HealthCount = 2;
  level.manager->HurtPlayer(5);
  EXPECT_EQ(level.manager->HealthCount, -3);
  EXPECT_EQ(heartNames(level), (std::vector<std::string>{E, E, E}));
  EXPECT_FALSE(level.gameOver->activeSelf()) << "not yet: the manager's next frame ends it";
  level.eng().runFrames(1);
  EXPECT_TRUE(level.gameOver->activeSelf());
  EXPECT_EQ(level.manager->lives(), 0);

  level.manager->HurtPlayer(1);
  // Health stays below zero through these five frames, so an ending that could repeat would show
  // up in the lives.
  level.eng().runFrames(5);
  EXPECT_EQ(level.manager->HealthCount, -4) << "a hurt after game over still counts";
  EXPECT_EQ(level.manager->lives(), 0) << "but does not end the level again";
  EXPECT_EQ(level.liveText->text, "Lives x 0");
}

TEST(LevelManagerTest, HealthAboveSixShowsEmptyHeartsUntilItFalls) {
  HeroLevelOptions opt;
  opt.maxHealth = 8;
  HeroLevel level(opt);
  level.settle();
  // 8 falls to 7, still too high to draw, and the second hurt brings it to 6, which is three full
  // hearts.
  level.manager->HurtPlayer(1);
  EXPECT_EQ(heartNames(level), (std::vector<std::string>{E, E, E}));
  level.manager->HurtPlayer(1);
  EXPECT_EQ(heartNames(level), (std::vector<std::string>{F, F, F}));
}

TEST(LevelManagerTest, AFallIntoTheKillPlaneEndsTheLevelAtFullHealth) {
  HeroLevel level;
  level.settle();
  // A gap: the ground goes, a kill plane waits below.
  engine::Object& pit = level.eng().createObject("KillPlane");
  pit.setTag("KillPlane");
  pit.transform().setPosition({0, -6, 0});
  auto& box = pit.addComponent<engine::BoxCollider2D>();
  box.setSize({50, 1});
  box.setIsTrigger(true);
  level.ground->setActive(false);
  // The loop stops on the frame that takes the hero away, so the checks below see the state of
  // that very frame; the limit of 120 keeps a missed plane from hanging the test.
  for (int i = 0; i < 120 && level.hero->activeSelf(); ++i) level.eng().runFrames(1);

  EXPECT_FALSE(level.hero->activeSelf());
  EXPECT_TRUE(level.gameOver->activeSelf());
  EXPECT_EQ(level.liveText->text, "Lives x 0");
  EXPECT_EQ(level.manager->HealthCount, 6);
  EXPECT_EQ(level.eng().timeScale(), 0.0f);
}

TEST(LevelManagerTest, CoinsShowUnpaddedAndPlayTheirSound) {
  HeroLevel level;
  level.eng().prefs().setInt("SoundBoolean", 1);  // coins do not ask the switch
  level.eng().runFrames(1);
  // Dropping whatever played during the start leaves only the sounds of the two calls below, one
  // for each call and not one for each coin.
  level.audio().clearPlayed();
  level.manager->AddCoins(7);
  level.manager->AddCoins(5);
  EXPECT_EQ(level.coinText->text, "12");
  EXPECT_EQ(level.manager->coinCount, 12);
  EXPECT_EQ(level.audio().playCount("coin"), 2);
}

TEST(LevelManagerTest, GameOverButtonsLeaveAtNormalSpeed) {
  for (bool home : {true, false}) {
    HeroLevelOptions opt;
    opt.scene = "Level1.1";
    HeroLevel level(opt);
    level.settle();
    // Respawn ends the level without a hurt, and the time scale is already 0 when it returns.
    level.manager->Respawn();
    ASSERT_EQ(level.eng().timeScale(), 0.0f);
    if (home)
      level.manager->GameOverHome();
    else
      level.manager->GameOverRestart();
    EXPECT_FLOAT_EQ(level.eng().timeScale(), 1.09f);
    level.eng().runFrames(1);
    EXPECT_EQ(level.eng().activeScene().name(), home ? "MainMenu" : "Level1.1");
    EXPECT_FLOAT_EQ(level.eng().timeScale(), 1.09f) << "the speed stays in the next scene";
  }
}

TEST(ResetOnRespawnTest, PutsBackTheStartPoseAndStopsTheBody) {
  HeroLevel level;
  engine::Object& crate = level.eng().createObject("Crate");
  crate.transform().setPosition({3, 4, 0});
  crate.transform().setLocalScale({2, 2, 1});
  auto& body = crate.addComponent<engine::Body2D>();
  body.setGravityScale(0);
  crate.addComponent<engine::BoxCollider2D>();
  auto& reset = crate.addComponent<ResetOnRespawn>();
  level.eng().runFrames(1);
  EXPECT_EQ(reset.myrigidbody.get(), &body);

  body.setVelocity({5, 0});
  crate.transform().setLocalScale({1, 1, 1});
  level.eng().runFrames(10);
  // Without this check the reset could pass on a crate that never moved. At 5 units a second from
  // x = 3, it is beyond 3.5 after a tenth of a second.
  ASSERT_GT(crate.transform().position().x, 3.5f);
  reset.ResetObject();
  EXPECT_EQ(crate.transform().position(), (engine::Vec3{3, 4, 0}));
  EXPECT_EQ(crate.transform().localScale(), (engine::Vec3{2, 2, 1}));
  EXPECT_EQ(body.velocity(), (engine::Vec2{0, 0}));
}

// The body is optional: the reference stays empty and the reset still restores the position.
TEST(ResetOnRespawnTest, WorksWithoutABody) {
  HeroLevel level;
  engine::Object& sign = level.eng().createObject("Sign");
  sign.transform().setPosition({1, 2, 0});
  auto& reset = sign.addComponent<ResetOnRespawn>();
  level.eng().runFrames(1);
  EXPECT_FALSE(reset.myrigidbody);
  sign.transform().setPosition({9, 9, 0});
  reset.ResetObject();
  EXPECT_EQ(sign.transform().position(), (engine::Vec3{1, 2, 0}));
}

}  // namespace
