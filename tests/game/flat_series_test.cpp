// The flat series' first level as shipped, built from the end-screen
// templates: the soldiers end an idle defender's stand on the lose page, the
// bar running out brings up the win page, and its buttons unlock by the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/desktop.h"
#include "engine/ui/button.h"
#include "heroes/defender/Controls3.h"
#include "heroes/main/Controls.h"
#include "progress/CurrentLevel.h"
#include "progress/ProgressKeys.h"

namespace {

namespace fs = std::filesystem;

class FlatSeries : public ::testing::Test {
protected:
  FlatSeries() {
    Controls::move = 1;
    CurrentLevel::instance = nullptr;
    engine::Log::clear();
    engine::Log::setEcho(false);
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{fs::path(GAME_SOURCE_DIR) / "content", true, false});
  }
  ~FlatSeries() override {
    eng_.reset();
    engine::Log::setEcho(true);
  }
  engine::Engine& eng() { return *eng_; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine::runOneFrame(eng(), 1.0f / 60.0f);
  }
  bool shown(const std::string& path) {
    engine::Object* o = eng().find(path);
    return o && o->activeInHierarchy();
  }
  void click(const std::string& path) {
    engine::Object* o = eng().find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* b = o->getComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->pointerDown();
    b->pointerUp(true);
  }
  void start() {
    ASSERT_TRUE(eng().loadScene("Level1Final"));
    frames(2);
    ASSERT_EQ(eng().activeScene().name(), "Level1Final");
  }

  std::unique_ptr<engine::Engine> eng_;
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
