// The two festival scenes as shipped: their recorded demos won and lost,
// a festival win leaving the world's progress alone and leading back to the
// menu, and the end of "zorv jayanti", where a stop zone halts the run under
// the festival bell and only a jump reaches it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/physics/body2d.h"
#include "engine/platform/desktop.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "flow/Goal.h"
#include "heroes/main/Controls.h"
#include "heroes/main/MainPickups.h"
#include "heroes/main/Touch.h"
#include "menus/WinStars.h"
#include "persistence/SaveManager.h"
#include "progress/ProgressKeys.h"
#include "shipped_game.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";
constexpr float kFrame = 1.0f / 60.0f;

using Festival = ShippedGame;

class FestivalScene : public Festival, public ::testing::WithParamInterface<const char*> {
protected:
  std::string scene() const { return GetParam(); }
};

TEST_P(FestivalScene, TheWinDemoReachesTheEndWithThreeStarsAndLeadsToTheMenu) {
  // Pack-seven progress made elsewhere, which the festival must not move.
  ASSERT_TRUE(eng().loadScene(scene()));
  frames(1);
  ASSERT_TRUE(Orlu::Data::SaveManager::Instance);
  Orlu::Data::SaveManager::Instance->state.packSevenlevelUnlockedTill = 5;
  Orlu::Data::SaveManager::Instance->UpdateStats();
  replay(scene() + "-win.rec", scene());
  ASSERT_TRUE(Goal::instance);
  EXPECT_TRUE(Goal::instance->levelComplete());
  EXPECT_LT(Goal::instance->elapsed(), 65.0f);
  EXPECT_GT(Goal::instance->elapsed(), 25.0f) << "a festival is a short run, not a walk to the goal";
  EXPECT_TRUE(shown("Canvas/WinPage"));
  EXPECT_EQ(eng().timeScale(), 0.0f);
  auto* stars = eng().find("Canvas/WinPage")->getComponent<WinStars>();
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(stars->shown(), 3);
  EXPECT_EQ(textOf("Canvas/Hud/Stats/LivesText"), "Lives x 1");
  // A festival opens no level of the world and moves no pack-seven progress.
  engine::Prefs& prefs = eng().prefs();
  for (int n = 1; n <= 13; ++n) {
    EXPECT_FALSE(prefs.hasKey(ProgressKeys::levelStars(1, n))) << n;
    EXPECT_FALSE(prefs.hasKey(ProgressKeys::levelOpened(1, n))) << n;
  }
  ASSERT_TRUE(Orlu::Data::SaveManager::Instance);
  EXPECT_EQ(Orlu::Data::SaveManager::Instance->state.packSevenlevelUnlockedTill, 5);

  EXPECT_EQ(textOf("Canvas/WinPage/Panel/Next/Label"), "Main menu");
  click("Canvas/WinPage/Panel/Next");
  frames(2);
  EXPECT_EQ(eng().activeScene().name(), "MainMenu");
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
}

TEST_P(FestivalScene, TheOverDemoFallsAndTheGameOverPageLeadsHome) {
  replay(scene() + "-over.rec", scene());
  EXPECT_TRUE(shown("Canvas/GameOverPage"));
  EXPECT_FALSE(shown("Canvas/WinPage"));
  EXPECT_EQ(textOf("Canvas/Hud/Stats/LivesText"), "Lives x 0");
  EXPECT_EQ(eng().timeScale(), 0.0f);
  ASSERT_TRUE(Goal::instance);
  EXPECT_FALSE(Goal::instance->levelComplete());
  click("Canvas/GameOverPage/Panel/Home");
  frames(2);
  EXPECT_EQ(eng().activeScene().name(), "MainMenu");
}

TEST_P(FestivalScene, RunsAWhileWithNoErrorInTheLog) {
  ASSERT_TRUE(eng().loadScene(scene()));
  frames(600);
  for (const auto& line : engine::Log::lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  EXPECT_EQ(eng().activeScene().name(), scene());
}

INSTANTIATE_TEST_SUITE_P(Scenes, FestivalScene, ::testing::Values("devi pooja", "zorv jayanti"), [](const auto& info) {
  std::string n = info.param;
  for (char& ch : n)
    if (ch == ' ') ch = '_';
  return n;
});

// The festival square: the stop zone halts Raje under the bell, where he
// stands for as long as nobody jumps; a jump rings the bell, which wins.
TEST_F(Festival, TheStopZoneHaltsTheRunUnderTheBellAndAJumpRingsIt) {
  ASSERT_TRUE(eng().loadScene("zorv jayanti"));
  frames(2);
  engine::Object* zone = eng().find("StopZone");
  ASSERT_NE(zone, nullptr);
  ASSERT_NE(zone->getComponent<stopZorvat>(), nullptr);
  Controls* hero = eng().findObjectOfType<Controls>();
  ASSERT_NE(hero, nullptr);
  const float zoneLeft = zone->transform().position().x - 2.0f;
  auto* body = hero->getComponent<engine::Body2D>();
  ASSERT_NE(body, nullptr);
  body->movePosition({zoneLeft - 4.0f, 0.1f});
  frames(60);
  EXPECT_FLOAT_EQ(Controls::move, 0.0f) << "stopped";
  const float stoppedAt = hero->transform().position().x;
  EXPECT_NEAR(stoppedAt, zoneLeft - 0.35f, 0.3f);
  frames(180);
  EXPECT_NEAR(hero->transform().position().x, stoppedAt, 0.01f) << "and stays stopped";
  ASSERT_TRUE(Goal::instance);
  EXPECT_FALSE(Goal::instance->levelComplete()) << "running into the square does not reach the bell";

  auto* touch = hero->getComponent<Touch>();
  ASSERT_NE(touch, nullptr);
  touch->Jump();
  frames(60);
  EXPECT_TRUE(Goal::instance->levelComplete()) << "the jump reached the bell";
  EXPECT_TRUE(shown("Canvas/WinPage"));
  EXPECT_NEAR(hero->transform().position().x, stoppedAt, 0.01f) << "straight up";
}

}  // namespace
