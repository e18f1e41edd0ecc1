// The run, ride and jump levels of the flat series as a player meets them:
// each level's recorded win and loss replayed on the shipped content, with
// the pages they end on, the timed run's stars and the next level's unlock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/ui/image.h"
#include "heroes/rider/CarController.h"
#include "heroes/runner/GameEventManager.h"
#include "heroes/runner/RunnerScreens.h"
#include "progress/CurrentLevel.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";
constexpr float kFrame = 1.0f / 60.0f;

struct DemoCase {
  int level;
  int stars;  // the grade of a timed run's win, -1 where the level has none
};
void PrintTo(const DemoCase& c, std::ostream* os) { *os << "Level" << c.level << "Final"; }

class FlatDemo : public ::testing::TestWithParam<DemoCase> {
protected:
  FlatDemo() {
    CurrentLevel::instance = nullptr;
    CarController::yakit = 265;
    engine::Log::clear();
    engine::Log::setEcho(false);
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
  }
  ~FlatDemo() override {
    eng_.reset();
    CurrentLevel::instance = nullptr;
    engine::Log::setEcho(true);
  }
  engine::Engine& eng() { return *eng_; }
  std::string scene() const { return "Level" + std::to_string(GetParam().level) + "Final"; }

  // Replays a demo to its last frame; the scene it ends in may be another.
  // A timed run's grade is read as its goal is reached, before the page's
  // button leaves the level.
  void replay(const std::string& kind) {
    auto* input = eng().subsystem<engine::Input>();
    ASSERT_EQ(input->startReplay(kContent / "demos" / (scene() + "-" + kind + ".rec"), false), scene());
    ASSERT_TRUE(eng().loadScene(scene()));
    for (int i = 0; i < 60 * 120 && !input->replayFinished(); ++i) {
      engine::runOneFrame(eng(), kFrame);
      auto* run = eng().findObjectOfType<PlayerMovement>();
      if (run && run->levelComplete() && stars < 0 && eng().activeScene().name() == scene()) {
        stars = run->starsEarned();
        for (int k = 1; k <= 3; ++k) {
          engine::Object* star = eng().find("Canvas/Next/star" + std::to_string(k));
          auto* image = star ? star->getComponent<engine::Image>() : nullptr;
          if (image && image->enabled()) starShown = k;
        }
        nextShown = shown("Canvas/Next");
      }
    }
    ASSERT_TRUE(input->replayFinished());
  }
  int stars = -1;
  int starShown = 0;
  bool nextShown = false;
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine::runOneFrame(eng(), kFrame);
  }
  bool shown(const std::string& path) {
    engine::Object* o = eng().find(path);
    return o && o->activeInHierarchy();
  }

  std::unique_ptr<engine::Engine> eng_;
};

TEST_P(FlatDemo, TheWinOpensTheNextLevel) {
  replay("win");
  if (GetParam().stars >= 0) {
    EXPECT_EQ(stars, GetParam().stars);
    EXPECT_EQ(starShown, GetParam().stars) << "the picture of that many stars";
    EXPECT_TRUE(nextShown);
  }
  engine::Prefs& prefs = eng().prefs();
  int next = GetParam().level + 1;
  if (next > 30) {
    // The series' last level opens nothing; its page leads to the map.
    EXPECT_FALSE(prefs.hasKey("level31"));
    EXPECT_FALSE(prefs.hasKey("currentlevel"));
    frames(5);
    EXPECT_EQ(eng().activeScene().name(), "World");
    return;
  }
  EXPECT_EQ(prefs.getInt("level" + std::to_string(next)), 1);
  EXPECT_EQ(prefs.getInt("currentlevel"), next);
  const std::string nextScene = "Level" + std::to_string(next) + "Final";
  frames(5);
  const auto& built = eng().buildList();
  if (std::find(built.begin(), built.end(), nextScene) != built.end())
    EXPECT_EQ(eng().activeScene().name(), nextScene);
  else
    EXPECT_EQ(eng().activeScene().name(), scene()) << "a level not built yet leaves the page where it is";
}

TEST_P(FlatDemo, TheLossShowsTheLosePage) {
  replay("over");
  EXPECT_TRUE(shown("Canvas/LosePage"));
  EXPECT_FALSE(shown("Canvas/WinPage"));
  EXPECT_FALSE(shown("Canvas/Next"));
  EXPECT_EQ(eng().timeScale(), 0.0f);
  EXPECT_FALSE(eng().prefs().hasKey("level" + std::to_string(GetParam().level + 1)));
}

// A ride burns fuel on the way and reaches the flag with some left.
class RideDemo : public FlatDemo {};

TEST_P(RideDemo, ReachesTheFlagWithFuelLeft) {
  auto* input = eng().subsystem<engine::Input>();
  ASSERT_EQ(input->startReplay(kContent / "demos" / (scene() + "-win.rec"), false), scene());
  ASSERT_TRUE(eng().loadScene(scene()));
  while (!shown("Canvas/WinPage") && !input->replayFinished()) frames(1);
  ASSERT_TRUE(shown("Canvas/WinPage"));
  EXPECT_LT(CarController::yakit, 200);
  EXPECT_GT(CarController::yakit, 0);
  EXPECT_EQ(eng().timeScale(), 0.0f);
  EXPECT_FALSE(shown("Canvas/LosePage")) << "the crate is still on board";
}

INSTANTIATE_TEST_SUITE_P(Levels, FlatDemo,
                         ::testing::Values(DemoCase{17, 2}, DemoCase{18, 2}, DemoCase{19, 1}, DemoCase{20, 1},
                                           DemoCase{21, -1}, DemoCase{22, -1}, DemoCase{23, -1}, DemoCase{24, -1},
                                           DemoCase{28, -1}, DemoCase{29, -1}, DemoCase{30, -1}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level) + "Final"; });

INSTANTIATE_TEST_SUITE_P(Rides, RideDemo,
                         ::testing::Values(DemoCase{21, -1}, DemoCase{22, -1}, DemoCase{23, -1}, DemoCase{24, -1}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level) + "Final"; });

}  // namespace
