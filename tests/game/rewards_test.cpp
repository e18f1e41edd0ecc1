// The rewarded videos' rewards and level pack seven, on scenes built in code
// over the shipped content and the ad stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/ad_stand_in.h"
#include "engine/services/ads.h"
#include "engine/store/sqlite_prefs.h"
#include "engine/ui/button.h"
#include "flow/Goal.h"
#include "menus/DisplayPopup.h"
#include "persistence/SaveManager.h"
#include "progress/CurrentLevel.h"
#include "services/AdButtons.h"
#include "services/AdManager.h"
#include "services/AdvoraExample.h"
#include "services/LevelPack7Lock.h"
#include "services/LevelPack7Panel.h"
#include "services/OvatoAds.h"
#include "services/Pack7LevelUnlock.h"

namespace {

using Network = AdManager::Network;
using Orlu::Data::SaveManager;

// Checks how a rewarded video turns into coins or a skipped level, and how coins turn into level
// pack seven. A button click stores the kind of request in the save record and shows a video; when
// the video completes, AdManager reads the stored request and grants what it stands for.
// RewardsTest builds the record, both networks and the manager in one engine, and PackSevenTest
// adds a popup and a pack button on top. The last test runs two engines over one store file to see
// the purchase survive.
TEST(AdManagerChoiceTest, TheNetworkFollowsReadinessAndTheDraw) {
  struct Case {
    bool ovato, advora;
    int draw;
    Network want;
  };
  // With both networks ready, draws up to 50 go to Ovato and draws from 51 to Advora. With one
  // ready the draw does not matter: 99 still gives Ovato and 0 still gives Advora.
  const Case cases[] = {
      {true, true, 0, Network::Ovato},   {true, true, 50, Network::Ovato},  {true, true, 51, Network::Advora},
      {true, true, 99, Network::Advora}, {true, false, 99, Network::Ovato}, {false, true, 0, Network::Advora},
      {false, false, 70, Network::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AdManager::chooseNetwork(c.ovato, c.advora, c.draw), c.want)
        << "ovato " << c.ovato << " advora " << c.advora << " draw " << c.draw;
}

// The long-lived objects of the first scene: the record, both networks' wrappers and the reward manager.
class RewardsTest : public ::testing::Test {
protected:
  RewardsTest() : eng_(std::make_unique<engine::Engine>(engine::EngineOptions{{}, true, false})) {
    engine::Log::clear();
    // Short times keep the tests quick: a load of 0.1 seconds is over well within the 20 frames,
    // about 0.33 seconds, that the tests run to have the next video ready.
    ads().behaviour.loadSeconds = 0.1f;
    ads().behaviour.videoSeconds = 0.5f;
    ads().behaviour.end = engine::AdEnd::Finished;
    eng().createObject("SaveManager").addComponent<SaveManager>();
    eng().createObject("AdvoraExample").addComponent<AdvoraExample>();
    eng().createObject("OvatoAds").addComponent<OvatoAds>();
    eng().createObject("AdManager").addComponent<AdManager>();
    buttons = &eng().createObject("Buttons").addComponent<AdButtons>();
    eng().runFrames(20);  // both networks have a video by now
  }
  engine::Engine& eng() { return *eng_; }
  engine::AdStandIn& ads() { return engine::Ads::of(*eng_)->standIn(); }
  SaveState& state() { return SaveManager::Instance->state; }
  // Runs at least two frames, so that an overlay gets the chance to appear, then goes on until it
  // is gone. With no video it returns after those two; 300 frames, five seconds, are the limit,
  // against a video of half a second.
  void watch() {
    for (int i = 0; i < 300 && (i < 2 || ads().overlayShowing()); ++i) eng().runFrames(1);
  }
  // A main-world level being played: its number and its goal.
  Goal& level(int number, const std::string& next) {
    auto& o = eng().createObject("Level");
    o.addComponent<CurrentLevel>().currentLevel = number;
    auto& g = eng().createObject("Goal").addComponent<Goal>();
    g.levelToLoad = next;
    eng().runFrames(1);
    return g;
  }

  std::unique_ptr<engine::Engine> eng_;
  // Points into an object of eng_, so it is good only as long as that engine and the object live.
  AdButtons* buttons = nullptr;
};

TEST_F(RewardsTest, AWatchedCoinsVideoPays300OncePerCompletion) {
  ASSERT_TRUE(AdvoraExample::instance->rewardBasedVideo->isLoaded());
  ASSERT_TRUE(ads().isReady());
  buttons->CoinsClick();
  EXPECT_EQ(state().adId, AdManager::coinsAd);
  EXPECT_TRUE(ads().overlayShowing());
  watch();
  EXPECT_EQ(state().coins, 300);
  // Time for the next video to load; the second click needs one ready.
  eng().runFrames(20);
  buttons->CoinsClick();
  watch();
  EXPECT_EQ(state().coins, 600);
  EXPECT_EQ(ads().shown().size(), 2u);
}

TEST_F(RewardsTest, ASkippedVideoOrNoVideoAtAllPaysNothing) {
  ads().behaviour.end = engine::AdEnd::Skipped;
  buttons->CoinsClick();
  watch();
  EXPECT_EQ(state().coins, 0);
  // Turning the fill off does not take back videos that are already loaded, and these now play to
  // their end and may pay. The loop below uses them up first, and the coins and the shown count
  // are noted only after it.
  ads().behaviour.fill = false;
  ads().behaviour.end = engine::AdEnd::Finished;
  eng().runFrames(20);
  // Neither network has a video left: the request shows nothing.
  for (int i = 0; i < 10 && (ads().isReady() || AdvoraExample::instance->rewardBasedVideo->isLoaded()); ++i) {
    buttons->CoinsClick();
    watch();
    eng().runFrames(20);
  }
  const int before = state().coins;
  const size_t shown = ads().shown().size();
  buttons->CoinsClick();
  watch();
  EXPECT_EQ(ads().shown().size(), shown);
  EXPECT_EQ(state().coins, before);
}

TEST_F(RewardsTest, TheRewardFollowsTheStoredRequest) {
  level(4, "1.2");
  // The expected values add up over the cases: the first pays 300, the unknown request 7 leaves
  // 300 and level 1 as they were, and the skip pays no coins but moves the progress to 4 + 1 = 5.
  struct Case {
    int adId, coins, till;
  };
  // Run one after the other: the skip's next level only starts loading.
  for (const Case& c : {Case{AdManager::coinsAd, 300, 1}, Case{7, 300, 1}, Case{AdManager::skipAd, 300, 5}}) {
    SCOPED_TRACE(c.adId);
    state().adId = c.adId;
    SaveManager::Instance->UpdateStats();
    AdManager::instance->OnAdComplete();
    EXPECT_EQ(state().coins, c.coins);
    EXPECT_EQ(state().packSevenlevelUnlockedTill, c.till);
  }
  EXPECT_TRUE(eng().loading()) << "the skip loads the goal's next level";
}

// The skip sets the progress to the level after the current one, 4 + 1 = 5, even when it stood at
// 9. Pack7LevelUnlock differs: it never lowers the progress.
TEST_F(RewardsTest, TheSkipOnLevel4OpensLevel5EvenFromHigherAndLoadsTheNextLevel) {
  state().packSevenlevelUnlockedTill = 9;
  SaveManager::Instance->UpdateStats();
  level(4, "1.2");
  buttons->SkipClick();
  EXPECT_EQ(state().adId, AdManager::skipAd);
  ASSERT_TRUE(ads().overlayShowing()) << "the second network shows the skip video";
  watch();
  EXPECT_EQ(state().packSevenlevelUnlockedTill, 5);
  // The next scene loads over several frames, so the test waits for its name, for at most 600
  // frames.
  for (int i = 0; i < 600 && eng().activeScene().name() != "Level1.2"; ++i) eng().runFrames(1);
  EXPECT_EQ(eng().activeScene().name(), "Level1.2");
}

TEST_F(RewardsTest, NoSkipIsOfferedOrGrantedAwayFromARunningLevel) {
  // On a menu: no level, no goal.
  buttons->SkipClick();
  EXPECT_EQ(state().adId, AdManager::coinsAd);
  EXPECT_FALSE(ads().overlayShowing());

  // A level left while its skip video plays: its number is stale and its goal gone.
  ads().behaviour.end = engine::AdEnd::Player;
  level(3, "1.2");
  buttons->SkipClick();
  ASSERT_TRUE(ads().overlayShowing());
  eng().destroy(eng().find("Level"));
  eng().destroy(eng().find("Goal"));
  // The destroyed objects are gone only after a frame; levelRunning() is asked after that.
  eng().runFrames(1);
  EXPECT_FALSE(AdManager::levelRunning());
  // The button is pressed once it reads "Close", so the video counts as watched and the missing
  // level alone holds the skip back.
  for (int i = 0; i < 120 && ads().overlayButtonLabel() != "Close"; ++i) eng().runFrames(1);
  ads().pressOverlayButton();
  eng().runFrames(2);
  EXPECT_EQ(state().packSevenlevelUnlockedTill, 1);
  EXPECT_FALSE(eng().loading());
}

TEST_F(RewardsTest, ASecondRewardManagerRemovesItself) {
  AdManager* first = AdManager::instance.get();
  eng().createObject("Again").addComponent<AdManager>();
  // The second manager is out of the object search after one frame. The first stays the instance
  // and sits in the persistent scene, which scene loads leave alone.
  eng().runFrames(1);
  EXPECT_EQ(AdManager::instance.get(), first);
  EXPECT_EQ(eng().findObjectsOfType<AdManager>().size(), 1u);
  EXPECT_EQ(first->object().scene(), &eng().persistentScene());
}

// ---- pack seven ------------------------------------------------------------------

class PackSevenTest : public RewardsTest {
protected:
  PackSevenTest() {
    auto& popup = eng().createObject("Popup");
    auto& panelObject = eng().createObject("Panel", &popup);
    // DisplayPopup sits on the parent and hides the child, so the component itself stays active
    // while its panel is hidden.
    auto& d = popup.addComponent<DisplayPopup>();
    d.popupPanel = &panelObject;
    auto& pack = eng().createObject("Pack7");
    packButton = &pack.addComponent<engine::Button>();
    lock = &eng().createObject("Lock", &pack);
    price = &eng().createObject("Price", &pack);
    panel = &pack.addComponent<LevelPack7Panel>();
    // The fields are filled before the first frame, so the panel finds its button and images when
    // it first sets the locked look.
    panel->button = packButton;
    panel->lockImage = {lock, price};
    eng().runFrames(1);
  }
  void coins(int n) {
    state().coins = n;
    SaveManager::Instance->UpdateStats();
  }
  bool popupShown() { return DisplayPopup::instance->popupPanel->activeSelf(); }

  engine::Button* packButton = nullptr;
  engine::Object* lock = nullptr;
  engine::Object* price = nullptr;
  LevelPack7Panel* panel = nullptr;
};

TEST_F(PackSevenTest, BuyingNeedsTheWholePriceAndOpensThePack) {
  EXPECT_FALSE(packButton->isInteractable());
  EXPECT_TRUE(lock->activeSelf());
  struct Case {
    int coins;
    bool open;
    int left;
  };
  // The order matters, as both cases share one pack: 2999 buys nothing and leaves it locked for
  // the second case, where 3000 - 3000 = 0. HidePanel() clears the popup that the first case
  // brought up.
  for (const Case& c : {Case{2999, false, 2999}, Case{3000, true, 0}}) {
    SCOPED_TRACE(c.coins);
    coins(c.coins);
    DisplayPopup::instance->HidePanel();
    panel->OnClickCoinsUnlock();
    EXPECT_EQ(state().pack7PanelUnlocked, c.open);
    EXPECT_EQ(state().coins, c.left);
    EXPECT_EQ(popupShown(), !c.open);
    EXPECT_EQ(packButton->isInteractable(), c.open);
    EXPECT_EQ(lock->activeSelf(), !c.open);
    EXPECT_EQ(price->activeSelf(), !c.open);
  }
}

TEST_F(PackSevenTest, ABoughtPackIsNotChargedAgain) {
  // After the first purchase 6000 - 3000 = 3000 are left, enough for another, so an unchanged
  // count shows that the second click was turned away for the owned pack and not for lack of
  // coins.
  coins(6000);  // enough to pay twice
  panel->OnClickCoinsUnlock();
  ASSERT_EQ(state().coins, 3000);
  panel->OnClickCoinsUnlock();
  EXPECT_EQ(state().coins, 3000);
  EXPECT_TRUE(state().pack7PanelUnlocked);
  EXPECT_FALSE(popupShown());
}

TEST_F(PackSevenTest, ALevelLockShowsUntilTheProgressReachesItsLevel) {
  for (int till : {1, 2, 3, 4}) {
    SCOPED_TRACE(till);
    state().packSevenlevelUnlockedTill = till;
    auto& button = eng().createObject("Level3");
    auto& img = eng().createObject("LockImage", &button);
    auto& l = button.addComponent<LevelPack7Lock>();
    l.lockImg = &img;
    l.levelNo = 3;
    // The instance is taken over as soon as the component is added, before any frame, and moves to
    // the newest lock on each round.
    EXPECT_EQ(LevelPack7Lock::instance.get(), &l);
    eng().runFrames(1);
    EXPECT_EQ(img.activeSelf(), till < 3);
    eng().destroy(&button);
  }
}

TEST_F(PackSevenTest, AShownUnlockRaisesTheProgressAndNeverLowersIt) {
  struct Case {
    int before, after;
  };
  // The progress becomes the larger of its old value and currentLevel + 1, here 3: 1 rises to 3,
  // while 3 and 5 stay.
  for (const Case& c : {Case{1, 3}, Case{3, 3}, Case{5, 5}}) {
    SCOPED_TRACE(c.before);
    state().packSevenlevelUnlockedTill = c.before;
    auto& page = eng().createObject("WinPage");
    // The page is switched off before the component is added; otherwise the unlock could act at
    // once. Showing the page later raises the progress within setActive(), with no frame in
    // between.
    page.setActive(false);
    auto& u = page.addComponent<Pack7LevelUnlock>();
    u.currentLevel = 2;
    eng().runFrames(1);
    EXPECT_EQ(state().packSevenlevelUnlockedTill, c.before) << "nothing until the page is shown";
    page.setActive(true);
    EXPECT_EQ(state().packSevenlevelUnlockedTill, c.after);
    eng().destroy(&page);
    eng().runFrames(1);
  }
}

TEST(PackSevenStoreTest, ABoughtPackIsInTheRecordOfTheNextRun) {
  char tmpl[] = "/tmp/pack-seven-test-XXXXXX";
  // mkdtemp() writes the chosen name over the X's, so the template has to be a writable array.
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  const std::filesystem::path dir = tmpl;
  // Each call has an engine of its own that is destroyed on return, so the second run knows only
  // what the first left in prefs.db. The store is set before SaveManager is created, so the record
  // is read from that file.
  auto run = [&](auto play) {
    engine::Engine e(engine::EngineOptions{{}, true, false});
    e.setPrefs(std::make_unique<engine::SqlitePrefs>(dir / "prefs.db"));
    e.createObject("Save").addComponent<SaveManager>();
    e.runFrames(1);
    play(e);
    e.runFrames(1);
  };
  run([](engine::Engine& e) {
    SaveManager::Instance->state.coins = 3000;
    SaveManager::Instance->UpdateStats();
    // This panel has no button and no lock images; buying works without them.
    auto& p = e.createObject("Pack").addComponent<LevelPack7Panel>();
    e.runFrames(1);
    p.OnClickCoinsUnlock();
  });
  run([](engine::Engine&) {
    EXPECT_TRUE(SaveManager::Instance->state.pack7PanelUnlocked);
    EXPECT_EQ(SaveManager::Instance->state.coins, 0);
  });
  // Both engines are gone by now, so the store file is no longer in use when the folder is
  // deleted.
  std::filesystem::remove_all(dir);
}

}  // namespace
