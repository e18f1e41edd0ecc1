// The archery levels as shipped: each level's recorded win and loss replayed
// on the real content (the page that ends it, the unlock of the next level
// of the flat series, every arrow back in the pool or stuck in a live target
// when the range ends), the gamepad's aim, the pause page, and the
// generator's files up to date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "archery/ArcheryRange.h"
#include "archery/Bows.h"
#include "archery/ObjectsPooler.h"
#include "archery/RotateArrow.h"
#include "archery/Target.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "progress/ProgressKeys.h"
#include "shipped_game.h"

namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";
constexpr float kFrame = 1.0f / 60.0f;

class ArcheryLevels : public ShippedGame {
protected:
  // Where every arrow of the range is: free in the pool, or stuck in a target that is up.
  void expectArrowsPutAway() {
    ObjectsPooler* pool = ObjectsPooler::instance;
    ASSERT_NE(pool, nullptr);
    int free = 0, stuck = 0;
    eng().forEachObject([&](engine::Object& o) {
      auto* arrow = o.getComponent<RotateArrow>();
      if (!arrow) return;
      if (!o.activeInHierarchy() && o.parent() == &pool->object()) {
        ++free;
        return;
      }
      engine::Object* holder = o.parent();
      bool inTarget = arrow->CollisionOccurred() && holder && holder->getComponent<Target>() && holder->activeInHierarchy();
      EXPECT_TRUE(inTarget) << o.path() << " is neither in the pool nor in a live target";
      ++stuck;
    });
    EXPECT_GT(free + stuck, 0);
  }
};

struct DemoCase {
  const char* demo;
  int level;
  bool win;
};
void PrintTo(const DemoCase& c, std::ostream* os) { *os << c.demo; }

class ArcheryDemo : public ArcheryLevels, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(ArcheryDemo, EndsOnItsPageAndOpensTheNextLevelOnlyOnAWin) {
  const DemoCase& c = GetParam();
  auto* input = eng().subsystem<engine::Input>();
  std::string scene = input->startReplay(kContent / "demos" / c.demo);
  ASSERT_EQ(scene, ProgressKeys::flatLevelScene(c.level));
  ASSERT_TRUE(eng().loadScene(scene));
  const std::string page = c.win ? "Canvas/WinPage" : "Canvas/LosePage";
  const std::string other = c.win ? "Canvas/LosePage" : "Canvas/WinPage";
  bool ended = false;
  for (int i = 0; i < 60 * 120 && !eng().quitRequested(); ++i) {
    frames(1);
    if (!ended && eng().activeScene().name() == scene && shown(page)) {
      ended = true;
      EXPECT_FALSE(shown(other));
      EXPECT_EQ(eng().timeScale(), 0.0f);
      ASSERT_NE(ArcheryRange::instance, nullptr);
      EXPECT_EQ(ArcheryRange::instance->Won(), c.win);
      EXPECT_EQ(ArcheryRange::instance->Score() >= ArcheryRange::instance->targetsToWin, c.win);
      EXPECT_EQ(textOf("Canvas/Hud/Stats/ScoreText"),
                "Hits " + std::to_string(ArcheryRange::instance->Score()) + " / " +
                    std::to_string(ArcheryRange::instance->targetsToWin));
      if (!c.win) {
        EXPECT_EQ(textOf("Canvas/Hud/Stats/QuiverText"), "Arrows 0");
        EXPECT_EQ(textOf("Canvas/LosePage/Panel/Message"),
                  "Out of arrows with " + std::to_string(ArcheryRange::instance->Score()) + " of " +
                      std::to_string(ArcheryRange::instance->targetsToWin) + " targets down.");
      }
      expectArrowsPutAway();
    }
  }
  ASSERT_TRUE(eng().quitRequested()) << c.demo << " did not end";
  ASSERT_TRUE(ended) << c.demo << " never showed " << page;
  engine::Prefs& prefs = eng().prefs();
  const std::string next = ProgressKeys::flatLevelScene(c.level + 1);
  if (c.win) {
    EXPECT_EQ(prefs.getInt(ProgressKeys::flatLevel(c.level + 1)), 1);
    EXPECT_EQ(prefs.getInt(ProgressKeys::currentLevel), c.level + 1);
    frames(3);
    if (eng().buildIndexOf(next) >= 0) {
      EXPECT_EQ(eng().activeScene().name(), next) << "the next button loads the next level";
      EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f) << "which runs at the game's speed";
    } else {
      EXPECT_TRUE(engine::Log::contains(next)) << "a level not built yet is logged";
    }
  } else {
    EXPECT_FALSE(prefs.hasKey(ProgressKeys::flatLevel(c.level + 1)));
    EXPECT_EQ(eng().activeScene().name(), scene);
    EXPECT_TRUE(shown(page));
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ArcheryDemo,
                         ::testing::Values(DemoCase{"Level25Final-win.rec", 25, true},
                                           DemoCase{"Level25Final-over.rec", 25, false},
                                           DemoCase{"Level26Final-win.rec", 26, true},
                                           DemoCase{"Level26Final-over.rec", 26, false},
                                           DemoCase{"Level27Final-win.rec", 27, true},
                                           DemoCase{"Level27Final-over.rec", 27, false}),
                         [](const auto& info) {
                           std::string n = info.param.demo;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(ArcheryLevels, TheGamepadsStickAimsAndItsTriggerDrawsAndLooses) {
  ASSERT_TRUE(eng().loadScene("Level26Final"));
  frames(2);
  auto* bow = eng().findObjectOfType<MultipleArrow>();
  ASSERT_NE(bow, nullptr);
  ASSERT_EQ(bow->LoadedArrows(), 3);
  auto* input = eng().subsystem<engine::Input>();
  // Stick up and to the right, trigger half way: aimed up-right at half strength.
  input->movePadAxis(engine::PadAxis::LeftX, 0.7f);
  input->movePadAxis(engine::PadAxis::LeftY, -0.7f);
  input->movePadAxis(engine::PadAxis::RightTrigger, 0.6f);
  frames(3);
  EXPECT_TRUE(bow->ArrowPrepared());
  EXPECT_NEAR(bow->Length(), 0.6f, 0.03f);
  engine::Vec3 r = bow->transform().right();
  EXPECT_NEAR(std::atan2(r.y, r.x) * engine::kRadToDeg, 45, 1.5f);
  input->movePadAxis(engine::PadAxis::RightTrigger, 0);
  frames(1);
  EXPECT_EQ(bow->LoadedArrows(), 2) << "the volley has begun";
  EXPECT_TRUE(bow->object().getComponent<MultipleArrow>());
}

TEST_F(ArcheryLevels, ThePausePageFreezesTheRangeAndItsPressesDoNotAim) {
  ASSERT_TRUE(eng().loadScene("Level25Final"));
  frames(2);
  auto* bow = eng().findObjectOfType<SingleArrow>();
  ASSERT_NE(bow, nullptr);
  click("Canvas/Hud/PauseButton");
  frames(1);
  EXPECT_TRUE(shown("Canvas/PausePage"));
  EXPECT_EQ(eng().timeScale(), 0.0f);
  auto* input = eng().subsystem<engine::Input>();
  input->pressPointer({200, 300});
  frames(2);
  input->releasePointer();
  frames(1);
  EXPECT_FALSE(bow->ArrowPrepared());
  EXPECT_EQ(bow->LoadedArrows(), 1);
  click("Canvas/PausePage/Panel/Resume");
  frames(1);
  EXPECT_FALSE(shown("Canvas/PausePage"));
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.0f);
  click("Canvas/Hud/HelpButton");
  frames(1);
  EXPECT_TRUE(shown("Canvas/HowToPage"));
  EXPECT_EQ(eng().timeScale(), 0.0f);
  click("Canvas/HowToPage/Panel/Close");
  frames(1);
  EXPECT_FALSE(shown("Canvas/HowToPage"));
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.0f);
}

TEST(ArcheryContent, GeneratedFilesMatchTheirGenerator) {
  std::string cmd = "python3 '" + (fs::path(GAME_SOURCE_DIR) / "tools" / "gen_archery.py").string() + "' --check";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "run tools/gen_archery.py";
}

}  // namespace
