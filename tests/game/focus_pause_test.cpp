// The shipped levels of every kit, as a desktop player leaves the window: the
// level's pause page opens and the game stops, once; a level already stopped
// on a page is left as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/focus_pause.h"
#include "progress/CurrentLevel.h"

namespace {

namespace fs = std::filesystem;

// The scene string does triple duty: it is the name to load, the name the active scene must then
// report, and the source of the test's own name. The kit string only labels the case in failure
// messages.
struct KitLevel {
  const char* scene;
  const char* kit;
  const char* page;  // the page that opens
};
void PrintTo(const KitLevel& k, std::ostream* os) { *os << k.scene << " (" << k.kit << ")"; }

class FocusPause : public ::testing::TestWithParam<KitLevel> {
protected:
  // CurrentLevel::instance is static and outlives an engine, so it is cleared before the new
  // engine is built; otherwise a level could start with the pointer of the test before it.
  FocusPause() {
    CurrentLevel::instance = nullptr;
    engine::Log::setEcho(false);
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{fs::path(GAME_SOURCE_DIR) / "content", true, false});
  }
  // The engine is torn down first, while the log is still quiet, and the static is cleared after
  // it, so nothing set during teardown reaches the next test.
  ~FocusPause() override {
    eng_.reset();
    CurrentLevel::instance = nullptr;
    engine::Log::setEcho(true);
  }
  // A path that finds no object counts as not shown. A misspelt page therefore passes the check
  // before the pause and fails at the one after it.
  bool shown(const std::string& path) {
    engine::Object* o = eng_->find(path);
    return o && o->activeInHierarchy();
  }
  std::unique_ptr<engine::Engine> eng_;
};

TEST_P(FocusPause, LeavingTheWindowOpensThePausePageOnce) {
  const KitLevel& k = GetParam();
  ASSERT_TRUE(eng_->loadScene(k.scene));
  eng_->runFrames(30);
  ASSERT_EQ(eng_->activeScene().name(), k.scene);
  ASSERT_GT(eng_->timeScale(), 0) << "the level is under way";
  ASSERT_FALSE(shown(k.page));

  EXPECT_TRUE(engine::pauseForFocusLoss(*eng_));
  EXPECT_TRUE(shown(k.page));
  EXPECT_EQ(eng_->timeScale(), 0);
  eng_->runFrames(5);
  EXPECT_TRUE(shown(k.page)) << "it stays until the player resumes";
  // The time scale is already 0 from the first call, so a second loss of focus has nothing to stop
  // and must report false.
  EXPECT_FALSE(engine::pauseForFocusLoss(*eng_)) << "a stopped game is left as it is";
}

INSTANTIATE_TEST_SUITE_P(Kits, FocusPause,
                         ::testing::Values(KitLevel{"Level1.1", "sword hero", "Canvas/PausePage"},
                                           KitLevel{"Level17Final", "run and jump pages", "Canvas/PausePage"},
                                           KitLevel{"Level21Final", "rider", "Canvas/PausePage"},
                                           KitLevel{"Level25Final", "archery", "Canvas/PausePage"},
                                           KitLevel{"Level10Final", "crawler", "Canvas/HowToPage"},
                                           KitLevel{"Level13Final", "climber", "Canvas/HowToPage"}),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in a parameter
                           // name, so "Level1.1" becomes "Level11". The names must still differ
                           // once the dots are gone.
                           std::string n = info.param.scene;
                           std::erase(n, '.');
                           return n;
                         });

TEST(FocusPauseMenus, AMenuWithoutAPausePageIsLeftRunning) {
  engine::Log::setEcho(false);
  engine::Engine e(engine::EngineOptions{fs::path(GAME_SOURCE_DIR) / "content", true, false});
  ASSERT_TRUE(e.loadScene("MainMenu"));
  e.runFrames(10);
  // The speed is compared with what it was before the call, not with a fixed number, so the test
  // holds whatever speed the menu runs at.
  float before = e.timeScale();
  EXPECT_FALSE(engine::pauseForFocusLoss(e));
  EXPECT_EQ(e.timeScale(), before);
  engine::Log::setEcho(true);
}

}  // namespace
