// The flat series' first level as shipped, built from the end-screen
// templates: the soldiers end an idle defender's stand on the lose page, the
// bar running out brings up the win page, and its buttons unlock by the table.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/desktop.h"
#include "engine/ui/button.h"
#include "game/shipped_game.h"
#include "heroes/defender/Controls3.h"
#include "heroes/main/Controls.h"
#include "progress/CurrentLevel.h"
#include "progress/ProgressKeys.h"

namespace {

class FlatSeries : public ShippedGame {
protected:
  FlatSeries() {
    Controls::move = 1;
    CurrentLevel::instance = nullptr;
  }
  void start() {
    ASSERT_TRUE(eng().loadScene("Level1Final"));
    frames(2);
    ASSERT_EQ(eng().activeScene().name(), "Level1Final");
  }
};

TEST_F(FlatSeries, SoldiersReachingTheIdleDefenderEndTheStandAndRetryStartsOver) {
  start();
  EXPECT_FALSE(shown("Canvas/WinPage"));
  EXPECT_FALSE(shown("Canvas/LosePage"));
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
  for (int i = 0; i < 60 * 60 && !shown("Canvas/LosePage"); ++i) frames(1);
  ASSERT_TRUE(shown("Canvas/LosePage"));
  EXPECT_GT(Controls3::yakit, 0.0f) << "lost before the bar ran out";
  EXPECT_EQ(eng().timeScale(), 0.0f);
  EXPECT_FALSE(shown("Canvas/WinPage"));
  click("Canvas/LosePage/Retry");
  frames(2);
  EXPECT_EQ(eng().activeScene().name(), "Level1Final");
  EXPECT_FALSE(shown("Canvas/LosePage"));
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f) << "the level itself puts the game back to speed";
  EXPECT_GT(Controls3::yakit, 499.0f) << "a fresh bar";
  EXPECT_FALSE(eng().prefs().hasKey(ProgressKeys::flatLevel(2)));
}

TEST_F(FlatSeries, TheBarRunningOutWinsAndTheWinPageOpensTheNextLevel) {
  start();
  Controls3::yakit = 1;
  for (int i = 0; i < 60 * 4 && !shown("Canvas/WinPage"); ++i) frames(1);
  ASSERT_TRUE(shown("Canvas/WinPage"));
  EXPECT_EQ(eng().timeScale(), 0.0f);
  EXPECT_FALSE(shown("Canvas/LosePage"));
  click("Canvas/WinPage/Next");
  frames(2);
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::flatLevel(2)), 1);
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::currentLevel), 2);
  EXPECT_EQ(eng().activeScene().name(), "Level2Final");
  // The second stand's map button unlocks the third as it goes.
  Controls3::yakit = 1;
  for (int i = 0; i < 60 * 4 && !shown("Canvas/WinPage"); ++i) frames(1);
  ASSERT_TRUE(shown("Canvas/WinPage"));
  click("Canvas/WinPage/Panel/Menu");
  frames(2);
  EXPECT_EQ(eng().activeScene().name(), "World");
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::flatLevel(3)), 1);
}

}  // namespace
