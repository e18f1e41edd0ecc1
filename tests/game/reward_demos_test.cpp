// The demos of the rewards, pack seven and the achievements (tools/pagebot
// recorded them from tools/demo_scripts/), replayed on the shipped content
// with the store in a data folder of their own, so that a restart can be
// checked too. Each prepares what its script was recorded with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/services/ad_stand_in.h"
#include "engine/services/ads.h"
#include "engine/services/games.h"
#include "engine/services/games_stand_in.h"
#include "engine/store/user_prefs.h"
#include "game/data_folder_game.h"
#include "heroes/main/Controls.h"
#include "persistence/SaveManager.h"
#include "progress/CurrentLevel.h"

namespace {

using Orlu::Data::SaveManager;

// Replays recorded input on the shipped scenes at a fixed step and checks what the player is left
// with: coins, popups, the bought pack and the achievements page. The coin tests call prepare()
// first, because it creates the save record whose coins replay() then follows frame by frame.
// replay() stops at the frame where a quit is requested, so the checks read the engine as the demo
// left it. afterRestart() comes after those checks, since it starts a new run and reads the record
// again.
constexpr float kFrame = 1.0f / 60.0f;

class RewardDemos : public DataFolderGame {
protected:
  RewardDemos() : DataFolderGame("/tmp/reward-demos-XXXXXX") { restart(); }
  engine::AdStandIn& ads() { return engine::Ads::of(eng())->standIn(); }
  engine::GamesStandIn& games() { return engine::Games::of(eng())->standIn(); }
  // What the demo was recorded with: its coins in the record, videos that fill and play to their end.
  void prepare(int coins) {
    auto& b = ads().behaviour;
    b.fill = true;
    b.end = engine::AdEnd::Finished;
    eng().createObject("SaveManager").addComponent<SaveManager>();
    frames(1);
    SaveManager::Instance->state.coins = coins;
    SaveManager::Instance->UpdateStats();
  }
  // startReplay() names the scene to load, so it is called before loadScene(). Frames then run
  // until a quit is requested, at most 60 * 120 = 7200 of them or two minutes of game time, so a
  // demo that goes astray fails instead of hanging.
  void replay(const std::string& demo) {
    auto* input = eng().subsystem<engine::Input>();
    std::string scene = input->startReplay(kContent / "demos" / demo);
    ASSERT_TRUE(eng().loadScene(scene)) << scene;
    for (int i = 0; i < 60 * 120 && !eng().quitRequested(); ++i) {
      engine::runOneFrame(eng(), kFrame);
      // The peak is kept because a purchase takes the coins away again: after the 2700 demo the
      // count is 0, and only the peak shows that 3000 was reached.
      if (auto* s = SaveManager::Instance.get()) most = std::max(most, s->state.coins);
      if (shown("Canvas/CoinsPopup")) popupSeen = true;
    }
    ASSERT_TRUE(eng().quitRequested()) << demo << " did not end";
  }
  int videosShown() {
    int n = 0;
    for (auto& s : ads().shown()) n += s.kind == engine::AdKind::RewardedVideo || s.kind == engine::AdKind::Video;
    return n;
  }
  // Compares whole strings, so counting "Locked" does not pick up an "Unlocked ..." line.
  long countOnPage(const std::string& text) {
    auto t = games().pageTexts();
    return std::count(t.begin(), t.end(), text);
  }
  // The save record as the next run finds it.
  SaveState afterRestart() {
    restart();
    eng().createObject("SaveManager").addComponent<SaveManager>();
    frames(1);
    return SaveManager::Instance->state;
  }

  int most = 0;
  bool popupSeen = false;
};

// 2700 and the 300 of one video make 3000, the exact price, so the purchase leaves 0.
TEST_F(RewardDemos, AVideoEarnsTheMissingCoinsAndThePackIsBoughtWithExactly3000) {
  prepare(2700);
  replay("World-pack-buy.rec");
  EXPECT_TRUE(popupSeen) << "2700 is short of the price";
  EXPECT_EQ(videosShown(), 1);
  EXPECT_EQ(most, 3000);
  EXPECT_EQ(SaveManager::Instance->state.coins, 0);
  EXPECT_TRUE(SaveManager::Instance->state.pack7PanelUnlocked);
  EXPECT_TRUE(shown("Canvas/Pack7Page")) << "the bought pack opens";
  EXPECT_TRUE(shown("Canvas/Pack7Page/Level1/Lock") == false);
  EXPECT_TRUE(shown("Canvas/Pack7Page/Level2/Lock")) << "its second level waits for the first";

  SaveState next = afterRestart();
  EXPECT_TRUE(next.pack7PanelUnlocked);
  EXPECT_EQ(next.coins, 0);
}

// 2699 + 300 = 2999: the video pays, but the pack stays locked and the coins are kept.
TEST_F(RewardDemos, OneCoinShortThePopupComesBackAndNothingChanges) {
  prepare(2699);
  replay("World-pack-short.rec");
  EXPECT_EQ(videosShown(), 1);
  EXPECT_EQ(SaveManager::Instance->state.coins, 2999);
  EXPECT_FALSE(SaveManager::Instance->state.pack7PanelUnlocked);
  EXPECT_TRUE(shown("Canvas/CoinsPopup"));
  EXPECT_TRUE(shown("Canvas/LevelStage/Packs2/Pack7/Lock"));

  SaveState next = afterRestart();
  EXPECT_FALSE(next.pack7PanelUnlocked);
  EXPECT_EQ(next.coins, 2999);
}

TEST_F(RewardDemos, SignedInTheWonLevelsAchievementIsOnTheAchievementsPage) {
  eng().prefs().setInt("level1:2", 1);
  replay("MainMenu-achievement-signed-in.rec");
  EXPECT_TRUE(engine::Log::contains("You've unlocked achievement 1"));
  ASSERT_EQ(games().page(), engine::GamesPage::Achievements);
  const std::string when = games().unlockedAt("Player 1", engine::Games::of(eng())->identifiers().achievements[0]);
  ASSERT_FALSE(when.empty());
  EXPECT_EQ(countOnPage("Unlocked " + when), 1);
  EXPECT_EQ(countOnPage("Off and running"), 1);
  // One unlocked and 11 locked make the 12 entries that the signed-out test finds all locked.
  EXPECT_EQ(countOnPage("Locked"), 11);
}

TEST_F(RewardDemos, SignedOutTheWonLevelsAchievementIsLost) {
  eng().prefs().setInt("level1:2", 1);
  replay("MainMenu-achievement-signed-out.rec");
  // The number is left out of the text so that an unlock of any achievement would be found.
  EXPECT_FALSE(engine::Log::contains("You've unlocked achievement"));
  ASSERT_EQ(games().page(), engine::GamesPage::Achievements);
  EXPECT_TRUE(games().isAuthenticated()) << "signed in only after the level";
  EXPECT_EQ(countOnPage("Locked"), 12);
}

}  // namespace
