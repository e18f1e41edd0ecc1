// The flat series' first level as shipped, built from the end-screen
// templates: the deadly obstacles end the run on the lose page, the finish
// line brings up the win page, and its buttons unlock by the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/desktop.h"
#include "engine/ui/button.h"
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
  engine::Transform& hero() { return eng().find("Hero")->transform(); }
  void start() {
    ASSERT_TRUE(eng().loadScene("Level1Final"));
    frames(2);
    ASSERT_EQ(eng().activeScene().name(), "Level1Final");
  }

  std::unique_ptr<engine::Engine> eng_;
};

TEST_F(FlatSeries, RunningIntoTheFirstObstacleEndsTheRunAndRetryStartsOver) {
  start();
  EXPECT_FALSE(shown("Canvas/WinPage"));
  EXPECT_FALSE(shown("Canvas/LosePage"));
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
  for (int i = 0; i < 60 * 6 && !shown("Canvas/LosePage"); ++i) frames(1);
  ASSERT_TRUE(shown("Canvas/LosePage")) << "the hero ran on to x = " << hero().position().x;
  EXPECT_LT(hero().position().x, 19.0f) << "stopped by the first obstacle";
  EXPECT_EQ(eng().timeScale(), 0.0f);
  EXPECT_FALSE(shown("Canvas/WinPage"));
  click("Canvas/LosePage/Retry");
  frames(2);
  EXPECT_EQ(eng().activeScene().name(), "Level1Final");
  EXPECT_FALSE(shown("Canvas/LosePage"));
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f) << "the level itself puts the game back to speed";
  EXPECT_FALSE(eng().prefs().hasKey(ProgressKeys::flatLevel(2)));
}

TEST_F(FlatSeries, TheFinishLineWinsAndTheWinPageOpensTheNextLevel) {
  start();
  hero().setPosition({44, 0.05f, 0});
  for (int i = 0; i < 60 * 4 && !shown("Canvas/WinPage"); ++i) frames(1);
  ASSERT_TRUE(shown("Canvas/WinPage"));
  EXPECT_EQ(eng().timeScale(), 0.0f);
  EXPECT_FALSE(shown("Canvas/LosePage"));
  engine::Log::clear();
  click("Canvas/WinPage/Next");
  frames(2);
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::flatLevel(2)), 1);
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::currentLevel), 2);
  // The second level is not built yet: logged, and the page stays with its map button.
  EXPECT_TRUE(engine::Log::contains("Level2Final"));
  EXPECT_EQ(eng().activeScene().name(), "Level1Final");
  click("Canvas/WinPage/Panel/Menu");
  frames(2);
  EXPECT_EQ(eng().activeScene().name(), "World");
}

}  // namespace
