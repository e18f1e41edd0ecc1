/*
 * Checks how level locks, coins, the menu and the score pass through the stored preferences and
 * across scene changes. A typical test seeds preferences, loads a scene written as JSON or adds
 * components directly, runs one frame so that the components do their work, and then reads the
 * keys, texts or active flags. Some of the state is static, such as the current level, the coin
 * count and the number of worlds, and so outlives a single scene.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "persistence/SaveManager.h"
#include "persistence/save_test_support.h"
#include "progress/CoinController.h"
#include "progress/CurrentLevel.h"
#include "progress/GameScreenStatus.h"
#include "progress/LockLevel.h"
#include "progress/PreforaScript.h"
#include "progress/ProgressKeys.h"

namespace {

namespace fs = std::filesystem;
using Orlu::Data::SaveManager;

// An engine on a content folder of its own, where each test writes the scenes it needs.
class ProgressTest : public ::testing::Test {
protected:
  ProgressTest() : pass_(savetest::vectorPassphrase()) {
    // mkdtemp replaces the X characters in place, so the template must be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/progress-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    dir_ = tmpl;
    // The log is shared by the whole process; clearing it keeps messages of earlier tests from
    // satisfying a search in this one.
    engine::Log::clear();
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{dir_, true, false});
  }
  ~ProgressTest() override {
    // Members are destroyed only after this body, so the engine is ended by hand before its folder
    // is removed.
    eng_.reset();
    fs::remove_all(dir_);
  }

  engine::Engine& eng() { return *eng_; }
  engine::Prefs& prefs() { return eng_->prefs(); }

  void loadScene(const std::string& name, const nlohmann::json& objects) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // engine reads it.
    std::ofstream(dir_ / (name + ".json")) << nlohmann::json{{"name", name}, {"objects", objects}}.dump();
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(eng().loadSceneFile(dir_ / (name + ".json"))) << name;
  }

  // Declared first, so the passphrase is in force before the engine exists and until after it is
  // gone.
  savetest::PassphraseScope pass_;
  fs::path dir_;
  std::unique_ptr<engine::Engine> eng_;
};

// The lock key and the opened key of a level differ only in the colon and the dot, so mixing them
// up would silently read another value.
TEST(ProgressKeysTest, KeysAndScenesFollowTheScheme) {
  EXPECT_EQ(ProgressKeys::levelLock(1, 6), "level1:6");
  EXPECT_EQ(ProgressKeys::levelOpened(1, 6), "level1.6");
  EXPECT_EQ(ProgressKeys::levelStars(1, 5), "level1:5stars");
  EXPECT_EQ(ProgressKeys::flatLevel(21), "level21");
  EXPECT_EQ(ProgressKeys::levelScene(1, 10), "Level1.10");
  EXPECT_EQ(ProgressKeys::flatLevelScene(3), "Level3Final");
}

TEST_F(ProgressTest, LockLevelCreatesTheMissingLocksOfLevelsTwoToTen) {
  prefs().setInt("level1:3", 1);
  loadScene("World", {{{"name", "Locks"}, {"components", {{{"type", "LockLevel"}}}}}});
  eng().runFrames(1);
  EXPECT_FALSE(prefs().hasKey("level1:1"));
  EXPECT_EQ(prefs().getInt("level1:3"), 1) << "an existing value is kept";
  for (int l : {2, 4, 5, 6, 7, 8, 9, 10}) {
    // getInt gives 0 for a missing key as well, so only hasKey shows that the lock was really
    // created.
    ASSERT_TRUE(prefs().hasKey(ProgressKeys::levelLock(1, l))) << l;
    EXPECT_EQ(prefs().getInt(ProgressKeys::levelLock(1, l)), 0) << l;
  }
  EXPECT_FALSE(prefs().hasKey("level1:11"));
  EXPECT_FALSE(prefs().hasKey("level2:2"));
}

TEST_F(ProgressTest, LockLevelCoversEveryWorldCounted) {
  const int32_t oldWorlds = LockLevel::worlds;
  LockLevel::worlds = 2;
  eng().createObject("Locks").addComponent<LockLevel>();
  eng().runFrames(1);
  // The count is static and would leak into later tests. It is put back only after the frame in
  // which the locks are created.
  LockLevel::worlds = oldWorlds;
  EXPECT_TRUE(prefs().hasKey("level2:10"));
  EXPECT_FALSE(prefs().hasKey("level2:1"));
}

TEST_F(ProgressTest, CurrentLevelStaysReadableAfterItsSceneIsLeft) {
  loadScene("Level1.7", {{{"name", "Level"}, {"components", {{{"type", "CurrentLevel"}, {"currentLevel", 7}}}}}});
  ASSERT_TRUE(CurrentLevel::instance);
  EXPECT_EQ(CurrentLevel::instance->currentLevel, 7);
  loadScene("World", nlohmann::json::array());
  eng().runFrames(1);
  ASSERT_TRUE(CurrentLevel::instance);
  EXPECT_EQ(CurrentLevel::instance->currentLevel, 7);

  // A new component takes over the instance as soon as it is added, without a frame.
  auto& next = eng().createObject("Level").addComponent<CurrentLevel>();
  EXPECT_EQ(CurrentLevel::instance.get(), &next);
  EXPECT_EQ(next.currentLevel, 1) << "default";
}

TEST_F(ProgressTest, CoinCounterShowsTheSavedCoinsNotTheRunsGold) {
  prefs().setInt("Gold Count", 40);
  eng().createObject("Save").addComponent<SaveManager>();
  engine::Object& label = eng().createObject("Coins");
  auto& text = label.addComponent<engine::Text>();
  label.addComponent<CoinController>();
  // The static count is filled from "Gold Count" when the component is added, which is why the
  // preference is set first.
  EXPECT_EQ(CoinController::coinCount, 40);

  SaveManager::Instance->state.coins = 12;
  SaveManager::Instance->UpdateStats();
  eng().runFrames(1);
  EXPECT_EQ(text.text, "12");

  CoinController::coinCount += 1;
  eng().runFrames(1);
  EXPECT_EQ(text.text, "12") << "a crystal's gold alone does not change the shown balance";

  SaveManager::Instance->state.coins += 1;
  SaveManager::Instance->UpdateStats();
  eng().runFrames(1);
  EXPECT_EQ(text.text, "13");
}

// Splash and title carry no active flag while the other two start inactive, so the menu's changes
// show in both directions. The component's fields name the objects they refer to.
nlohmann::json menuObjects() {
  return {{{"name", "Splash"}},
          {{"name", "Select"}, {"active", false}},
          {{"name", "Title"}},
          {{"name", "Panel"}, {"active", false}},
          {{"name", "Menu"},
           {"components",
            {{{"type", "PreforaScript"},
              {"SplashScreen", "Splash"},
              {"levelSelectionScreen", "Select"},
              {"gameTitle", "Title"},
              {"levelSelectionPanel", "Panel"}}}}}};
}

struct MenuState {
  bool splash, select, title, panel;
  bool operator==(const MenuState&) const = default;
};

MenuState menuState(engine::Engine& e) {
  auto active = [&](const char* name) {
    for (auto& r : e.activeScene().roots())
      if (r->name() == name) return r->activeSelf();
    // Throwing on an unknown name keeps a missing object from passing as an inactive one.
    throw std::runtime_error(name);
  };
  return {active("Splash"), active("Select"), active("Title"), active("Panel")};
}

TEST_F(ProgressTest, OnlyTheFirstMenuSceneKeepsItsSplashAndTitle) {
  // Starting from a stopped clock proves that the menu itself sets the time scale.
  eng().setTimeScale(0);
  loadScene("MainMenu", menuObjects());
  eng().runFrames(1);
  EXPECT_EQ(GameScreenStatus::previousScreen(), "MainMenu");
  EXPECT_EQ(GameScreenStatus::currentScreen(), "MainMenu");
  EXPECT_EQ(menuState(eng()), (MenuState{true, true, true, true}));
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);

  loadScene("World1", menuObjects());
  eng().runFrames(1);
  EXPECT_EQ(menuState(eng()), (MenuState{false, true, false, true}));
  EXPECT_EQ(GameScreenStatus::previousScreen(), "MainMenu");

  loadScene("MainMenu", menuObjects());
  eng().runFrames(1);
  EXPECT_EQ(menuState(eng()), (MenuState{true, true, true, true})) << "back in the first scene";
}

TEST_F(ProgressTest, MenuCreatesTheFlatSeriesCountersOnlyWhenMissing) {
  loadScene("MainMenu", menuObjects());
  eng().runFrames(1);
  // The fallback of -1 tells a missing counter from one that was created with 0.
  EXPECT_EQ(prefs().getInt("currentlevel", -1), 1);
  EXPECT_EQ(prefs().getInt("totalcoins", -1), 0);

  prefs().setInt("currentlevel", 9);
  prefs().setInt("totalcoins", 250);
  loadScene("MainMenu", menuObjects());
  eng().runFrames(1);
  EXPECT_EQ(prefs().getInt("currentlevel"), 9);
  EXPECT_EQ(prefs().getInt("totalcoins"), 250);
}

TEST_F(ProgressTest, ScoreButtonsShowTheScoreAndOnlySaveDataStoresIt) {
  loadScene("MainMenu", menuObjects());
  auto* menu = eng().findObjectOfType<PreforaScript>();
  ASSERT_NE(menu, nullptr);
  auto& score = eng().createObject("Score").addComponent<engine::Text>();
  menu->scoreText = &score;
  eng().runFrames(1);
  // Saving here clears the dirty flag, so finding it clear after SaveData means that SaveData did
  // its own saving.
  prefs().save();

  menu->IncreaseScore();
  menu->IncreaseScore();
  menu->IncreaseScore();
  menu->DecreaseScore();
  EXPECT_EQ(score.text, "2");
  EXPECT_FALSE(prefs().hasKey("score"));

  menu->SaveData();
  EXPECT_EQ(prefs().getInt("score"), 2);
  EXPECT_FALSE(prefs().dirty()) << "stored at once";
  EXPECT_TRUE(engine::Log::contains("Player Score is 2"));

  prefs().setInt("score", 40);
  menu->LoadData();
  EXPECT_EQ(score.text, "40");
  // Loading replaces the running score of 2, so the next step counts down from 40.
  menu->DecreaseScore();
  EXPECT_EQ(score.text, "39");
}

TEST_F(ProgressTest, ClearPPDeletesEveryKeyAndTheLocksComeBack) {
  eng().createObject("Save").addComponent<SaveManager>();
  prefs().setInt("SoundBoolean", 1);
  prefs().setInt("MusicBoolean", 1);
  prefs().setInt("level1:5", 1);
  // The save manager writes its "system" entry as soon as it is added, so ClearPP has a saved game
  // to delete besides the settings and the opened level.
  ASSERT_TRUE(prefs().hasKey("system"));
  loadScene("MainMenu", menuObjects());
  eng().runFrames(1);

  eng().findObjectOfType<PreforaScript>()->ClearPP();
  EXPECT_TRUE(prefs().values().empty());
  EXPECT_EQ(prefs().getInt("SoundBoolean"), 0);
  EXPECT_EQ(prefs().getInt("MusicBoolean"), 0);

  loadScene("World", {{{"name", "Locks"}, {"components", {{{"type", "LockLevel"}}}}}});
  eng().runFrames(1);
  // The level was open with 1 before the deletion. The fallback of -1 shows that the 0 is a newly
  // created lock and not a missing key.
  EXPECT_EQ(prefs().getInt("level1:5", -1), 0) << "locked again";
}

}  // namespace
