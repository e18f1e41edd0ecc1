// The sword-fight levels of the flat series as a player meets them: each
// level's recorded win ends on the win page and opens the next level by the
// series' table; each recorded loss ends on the lose page with the hero gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/ui/text.h"
#include "heroes/defender/Controls3.h"
#include "heroes/patta/Controls5.h"
#include "progress/CurrentLevel.h"
#include "progress/ProgressKeys.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";

struct FightDemo {
  int level;
  bool win;
};
void PrintTo(const FightDemo& c, std::ostream* os) { *os << "Level" << c.level << "Final-" << (c.win ? "win" : "over"); }

class FightLevels : public ::testing::TestWithParam<FightDemo> {
protected:
  FightLevels() {
    Controls5::isDead = false;
    Controls3::yakit = 500;
    CurrentLevel::instance = nullptr;
    engine::Log::clear();
    engine::Log::setEcho(false);
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
  }
  ~FightLevels() override {
    eng_.reset();
    CurrentLevel::instance = nullptr;
    engine::Log::setEcho(true);
  }
  engine::Engine& eng() { return *eng_; }
  bool shown(const std::string& path) {
    engine::Object* o = eng().find(path);
    return o && o->activeInHierarchy();
  }

  std::unique_ptr<engine::Engine> eng_;
};

TEST_P(FightLevels, DemoEndsOnItsPage) {
  const FightDemo& c = GetParam();
  const std::string scene = ProgressKeys::flatLevelScene(c.level);
  auto* input = eng().subsystem<engine::Input>();
  ASSERT_NE(input, nullptr);
  ASSERT_EQ(input->startReplay(kContent / "demos" / (scene + (c.win ? "-win.rec" : "-over.rec"))), scene);
  ASSERT_TRUE(eng().loadScene(scene));
  bool won = false, lost = false;
  for (int i = 0; i < 60 * 150 && !eng().quitRequested(); ++i) {
    engine::runOneFrame(eng(), 1.0f / 60.0f);
    if (eng().activeScene().name() != scene) continue;
    won = won || (shown("Canvas/WinPage") && eng().timeScale() == 0);
    lost = lost || (shown("Canvas/LosePage") && eng().timeScale() == 0);
  }
  ASSERT_TRUE(eng().quitRequested()) << "the demo did not end";
  engine::Prefs& prefs = eng().prefs();
  if (c.win) {
    EXPECT_TRUE(won) << "no frozen win page";
    EXPECT_FALSE(lost);
    EXPECT_EQ(prefs.getInt(ProgressKeys::flatLevel(c.level + 1)), 1);
    EXPECT_EQ(prefs.getInt(ProgressKeys::currentLevel), c.level + 1);
  } else {
    EXPECT_TRUE(lost) << "no frozen lose page";
    EXPECT_FALSE(won);
    EXPECT_EQ(eng().activeScene().name(), scene);
    EXPECT_TRUE(shown("Canvas/LosePage"));
    EXPECT_EQ(eng().timeScale(), 0.0f);
    EXPECT_FALSE(shown("Hero")) << "the fallen hero is hidden under the page";
    auto* lives = eng().find("Canvas/Hud/Stats/LivesText")->getComponent<engine::Text>();
    EXPECT_EQ(lives->text, "Lives x 0");
    EXPECT_FALSE(prefs.hasKey(ProgressKeys::flatLevel(c.level + 1)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FightLevels,
    ::testing::Values(FightDemo{1, true}, FightDemo{1, false}, FightDemo{2, true}, FightDemo{2, false},
                      FightDemo{3, true}, FightDemo{3, false}, FightDemo{4, true}, FightDemo{4, false},
                      FightDemo{5, true}, FightDemo{5, false}, FightDemo{6, true}, FightDemo{6, false},
                      FightDemo{7, true}, FightDemo{7, false}, FightDemo{8, true}, FightDemo{8, false}),
    [](const auto& info) {
      return "Level" + std::to_string(info.param.level) + (info.param.win ? "Win" : "Over");
    });

}  // namespace
