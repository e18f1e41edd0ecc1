// The crawling and climbing levels as shipped, through their recorded demos: a
// clean run wins on the flat series' win page, collects every crystal into the
// save record and its next button opens and loads the next level; a run into
// the traps and holes ends on the lose page with nothing unlocked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/ui/text.h"
#include "heroes/climber/ClimberKit.h"
#include "heroes/climber/Controls2.h"
#include "heroes/crawler/Controls1.h"
#include "heroes/crawler/CrawlerKit.h"
#include "persistence/SaveManager.h"
#include "progress/CoinController.h"
#include "progress/CurrentLevel.h"
#include "progress/ProgressKeys.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";

// The number gives the names of the scene, its two recordings and its plan file. The kind is read
// only by the lose test, which checks the lives text for crawlers alone.
struct CreepLevel {
  int number;
  const char* kind;  // "crawler" or "climber"
};
// GoogleTest finds this by argument-dependent lookup and prints the name with a failing case,
// where it would otherwise dump the struct's bytes.
void PrintTo(const CreepLevel& c, std::ostream* os) { *os << "Level" << c.number << "Final"; }

class CreepLevelDemo : public ::testing::TestWithParam<CreepLevel> {
protected:
  // These statics belong to the process and outlast an engine, so they are put back before the new
  // one is made. The log is emptied too, because the win test searches it for the name of a scene
  // that could not be loaded.
  CreepLevelDemo() {
    CurrentLevel::instance = nullptr;
    CoinController::coinCount = 0;
    engine::Log::clear();
    engine::Log::setEcho(false);
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
  }
  // The engine goes first, while the echo is still off, so that whatever its teardown logs stays
  // out of the test output.
  ~CreepLevelDemo() override {
    eng_.reset();
    CurrentLevel::instance = nullptr;
    engine::Log::setEcho(true);
  }

  engine::Engine& eng() { return *eng_; }
  std::string scene() const { return "Level" + std::to_string(GetParam().number) + "Final"; }
  // A page that `find` does not return counts as hidden, and so does one whose parent is switched
  // off.
  bool shown(const std::string& path) {
    engine::Object* o = eng().find(path);
    return o && o->activeInHierarchy();
  }
  // The crystals the level's plan puts in its lanes.
  int plannedCrystals() {
    // If the plan cannot be opened, the parse of the empty stream throws and the test fails,
    // instead of counting no crystals.
    std::ifstream in(fs::path(GAME_SOURCE_DIR) / "tools" / "level_plans" / (scene() + ".json"));
    const nlohmann::json plan = nlohmann::json::parse(in);
    int n = 0;
    // Each cell is one character and the comparison adds 0 or 1, so a row "..c.c" adds 2.
    for (auto& row : plan["rows"])
      for (char c : row["cells"].get<std::string>()) n += c == 'c';
    return n;
  }
  // Crawler and climber levels have different manager types, so both are tried; -1 means that
  // neither is in the active scene.
  int health() {
    if (auto* m = eng().findObjectOfType<LevelManager1>()) return m->HealthCount;
    if (auto* m = eng().findObjectOfType<LevelManager2>()) return m->HealthCount;
    return -1;
  }
  // Plays the demo until its recording runs out; `whileInLevel` is checked on
  // every frame spent in the demo's own level.
  template <class F>
  void replay(const std::string& which, F whileInLevel) {
    auto* input = eng().subsystem<engine::Input>();
    ASSERT_NE(input, nullptr);
    // The recording names the scene it starts in. A mismatch stops here, before a demo is played
    // into the wrong level.
    std::string start = input->startReplay(kContent / "demos" / (scene() + "-" + which + ".rec"));
    ASSERT_EQ(start, scene());
    ASSERT_TRUE(eng().loadScene(start));
    // The cap is 9000 frames, or 150 s at 1/60 s, so a demo that gets stuck fails at the check
    // below instead of looping for good.
    for (int i = 0; i < 60 * 150 && !eng().quitRequested(); ++i) {
      engine::runOneFrame(eng(), 1.0f / 60.0f);
      // The win demo goes on into the next level, whose health, gold and pages would overwrite
      // what was noted in this one.
      if (eng().activeScene().name() == scene()) whileInLevel();
    }
    ASSERT_TRUE(eng().quitRequested()) << "the demo did not end";
  }

  std::unique_ptr<engine::Engine> eng_;
};

TEST_P(CreepLevelDemo, ACleanRunWinsCollectsTheCrystalsAndOpensTheNextLevel) {
  const int n = GetParam().number;
  // If no manager is found, these stay at 1000 and -1, and the "not a scratch" comparison fails
  // instead of passing on no data.
  int lowestHealth = 1000, maxHealth = -1;
  bool sawWinPage = false, sawLosePage = false;
  float frozen = -1;
  int gold = -1;
  std::string goldText;
  replay("win", [&] {
    gold = CoinController::coinCount;
    if (auto* t = eng().find("Canvas/Hud/Stats/GoldText")) goldText = t->getComponent<engine::Text>()->text;
    int h = health();
    // The first health read in the level counts as full health, so no maximum has to be written
    // here.
    if (maxHealth < 0) maxHealth = h;
    if (h >= 0) lowestHealth = std::min(lowestHealth, h);
    // The time scale is noted on the page's first frame only, because the next button later sets
    // the speed back.
    if (shown("Canvas/WinPage") && !sawWinPage) {
      sawWinPage = true;
      frozen = eng().timeScale();
    }
    sawLosePage = sawLosePage || shown("Canvas/LosePage");
  });
  EXPECT_TRUE(sawWinPage);
  EXPECT_FALSE(sawLosePage);
  EXPECT_EQ(frozen, 0.0f) << "the win page freezes the game";
  EXPECT_EQ(lowestHealth, maxHealth) << "not a scratch";

  ASSERT_TRUE(Orlu::Data::SaveManager::Instance);
  const int crystals = plannedCrystals();
  // A plan without crystals would let the checks below pass as 0 equals 0.
  ASSERT_GT(crystals, 0);
  EXPECT_EQ(Orlu::Data::SaveManager::Instance->state.coins, crystals) << "every crystal is a saved coin";
  EXPECT_EQ(gold, crystals) << "the run's gold counter";
  EXPECT_EQ(goldText, std::to_string(crystals)) << "the HUD shows the saved coins";

  engine::Prefs& prefs = eng().prefs();
  EXPECT_EQ(prefs.getInt(ProgressKeys::flatLevel(n + 1)), 1);
  EXPECT_EQ(prefs.getInt(ProgressKeys::currentLevel), n + 1);
  const std::string next = "Level" + std::to_string(n + 1) + "Final";
  // The level after the last one listed may not be in the build list. Winning Level16Final still
  // unlocks 17, but if Level17Final is not built, the scene must stay and the log must name it.
  if (eng().buildIndexOf(next) >= 0) {
    EXPECT_EQ(eng().activeScene().name(), next) << "the next button loads it";
    EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f) << "and it runs at the normal speed";
  } else {
    EXPECT_TRUE(engine::Log::contains(next)) << "not built yet: the miss is logged";
    EXPECT_EQ(eng().activeScene().name(), scene());
  }
}

TEST_P(CreepLevelDemo, RunningIntoTheTrapsEndsOnTheLosePage) {
  const int n = GetParam().number;
  bool sawWinPage = false;
  replay("over", [&] { sawWinPage = sawWinPage || shown("Canvas/WinPage"); });
  EXPECT_EQ(eng().activeScene().name(), scene());
  EXPECT_TRUE(shown("Canvas/LosePage"));
  EXPECT_FALSE(sawWinPage);
  EXPECT_EQ(eng().timeScale(), 0.0f);
  engine::Object* hero = eng().find("Hero");
  // `find` may not return a switched-off hero, so a null result counts as hidden too.
  EXPECT_TRUE(hero == nullptr || !hero->activeInHierarchy()) << "hidden under the page";
  // `hasKey` also catches a key written with the value 0, which `getInt` could not tell from a
  // missing one.
  EXPECT_FALSE(eng().prefs().hasKey(ProgressKeys::flatLevel(n + 1)));
  if (std::string(GetParam().kind) == "crawler") {
    auto* lives = eng().find("Canvas/Hud/Stats/LivesText");
    ASSERT_NE(lives, nullptr);
    EXPECT_EQ(lives->getComponent<engine::Text>()->text, "Lives x 0");
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, CreepLevelDemo,
                         ::testing::Values(CreepLevel{9, "crawler"}, CreepLevel{10, "crawler"},
                                           CreepLevel{11, "crawler"}, CreepLevel{12, "crawler"},
                                           CreepLevel{13, "climber"}, CreepLevel{14, "climber"},
                                           CreepLevel{15, "climber"}, CreepLevel{16, "climber"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.number) + "Final"; });

}  // namespace
