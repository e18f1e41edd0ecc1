/*
 * Drives three ad components, AdvoraExample, GInterstitialAd and OvatoAds, in an engine whose ad
 * networks are played by AdStandIn. A test chooses in ads().behaviour how loads will turn out,
 * loads a level so that the wrappers start and request their ads, calls a wrapper operation, and
 * then reads request counts, the overlay or the log. Answers and videos advance with engine
 * frames, so frames have to run before many results can be seen. The wrappers' instances, the
 * banner and the reward hook are static and outlive a scene, which is why the behaviour must be
 * set before loading and the hook cleared after each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/ad_stand_in.h"
#include "engine/services/ads.h"
#include "hero_fixture.h"
#include "services/AdRewardHook.h"
#include "services/AdvoraExample.h"
#include "services/GInterstitialAd.h"
#include "services/OvatoAds.h"

namespace {

// An engine whose first scene holds the three wrappers; the reward hook counts.
class AdsTest : public ::testing::Test {
protected:
  AdsTest() : eng_(std::make_unique<engine::Engine>(herotest::heroOptions())) {
    engine::Log::clear();
    ads().behaviour.interstitialFill = true;  // the wrappers' cards are what is tested here
    // The hook is static while the lambda holds this fixture, so it is valid only as long as the
    // fixture lives.
    AdRewardHook::onAdComplete = [this] { ++rewards; };
  }
  // Runs before the members are destroyed, so nothing that happens while the engine shuts down can
  // still reach the counter.
  ~AdsTest() override { AdRewardHook::onAdComplete = nullptr; }

  engine::Engine& eng() { return *eng_; }
  engine::AdStandIn& ads() { return engine::Ads::of(*eng_)->standIn(); }
  // Two frames give the wrappers time to start and their first requests time to be answered. A
  // failed assertion leaves only this helper, not the calling test.
  void loadLevel() {
    ASSERT_TRUE(eng().loadScene("Level1.1"));
    eng().runFrames(2);
  }
  // A running total since the engine was made, so tests compare it with an earlier reading.
  int count(engine::AdKind k) { return ads().loadRequests(k); }
  // Runs until the overlay is gone (or a limit).
  void watchToTheEnd() {
    // The button is pressed only once it reads "Close". Pressing it while it reads "Skip" would
    // end the video without its reward.
    for (int i = 0; i < 600 && ads().overlayShowing(); ++i) {
      eng().runFrames(1);
      if (ads().overlayButtonLabel() == "Close") ads().pressOverlayButton();
    }
  }

  std::unique_ptr<engine::Engine> eng_;
  int rewards = 0;
};

// ---- singletons --------------------------------------------------------------

TEST_F(AdsTest, TheFirstWrappersSurviveSceneLoadsAndDuplicatesRemoveThemselves) {
  loadLevel();
  AdvoraExample* advora = AdvoraExample::instance.get();
  GInterstitialAd* inter = GInterstitialAd::instance.get();
  OvatoAds* ovato = OvatoAds::instance.get();
  ASSERT_TRUE(advora && inter && ovato);
  // The first wrapper has moved to the persistent scene, which is what lets it survive the second
  // load.
  EXPECT_EQ(advora->object().scene(), &eng().persistentScene());

  loadLevel();  // the same level again brings a second set
  eng().runFrames(2);
  EXPECT_EQ(AdvoraExample::instance.get(), advora);
  EXPECT_EQ(GInterstitialAd::instance.get(), inter);
  EXPECT_EQ(OvatoAds::instance.get(), ovato);
  // The duplicates must really be gone, not just passed over by the static instance.
  EXPECT_EQ(eng().findObjectsOfType<AdvoraExample>().size(), 1u);
  EXPECT_EQ(eng().findObjectsOfType<GInterstitialAd>().size(), 1u);
  EXPECT_EQ(eng().findObjectsOfType<OvatoAds>().size(), 1u);
}

// Each wrapper attaches its handlers to the same shared video object. A duplicate that attached
// its own before removing itself would pay each reward twice.
TEST_F(AdsTest, ASecondSceneWithTheWrapperRegistersNoSecondHandlerSet) {
  loadLevel();
  loadLevel();
  eng().runFrames(2);
  auto video = engine::Ads::of(eng())->mobile().rewardedVideo();
  EXPECT_EQ(video->onAdLoaded.count(), 1u);
  EXPECT_EQ(video->onAdFailedToLoad.count(), 1u);
  EXPECT_EQ(video->onAdOpening.count(), 1u);
  EXPECT_EQ(video->onAdStarted.count(), 1u);
  EXPECT_EQ(video->onAdRewarded.count(), 1u);
  EXPECT_EQ(video->onAdClosed.count(), 1u);
  EXPECT_EQ(video->onAdLeavingApplication.count(), 1u);

  ASSERT_TRUE(video->isLoaded());
  AdvoraExample::instance->ShowRewardVideo();
  watchToTheEnd();
  EXPECT_EQ(rewards, 1) << "a watched video gives exactly one reward";
}

TEST_F(AdsTest, TheInterstitialWrapperIsTheInstanceBeforeAnyStart) {
  // Built by hand instead of from a level, so creation and start can be observed separately.
  engine::Object& o = eng().createObject("Ads");
  auto& inter = o.addComponent<GInterstitialAd>();
  EXPECT_EQ(GInterstitialAd::instance.get(), &inter) << "set at creation";
  EXPECT_EQ(count(engine::AdKind::Interstitial), 0) << "its first load comes at its start";
  eng().runFrames(1);
  EXPECT_EQ(count(engine::AdKind::Interstitial), 1);
  EXPECT_EQ(ads().lastAdUnit(engine::AdKind::Interstitial), "test/interstitial");
}

// ---- the rewarded video of the mobile network --------------------------------

TEST_F(AdsTest, StartLoadsAVideoWithTheConfiguredUnit) {
  loadLevel();
  // One request by the start alone, before anyone has asked for a video.
  EXPECT_EQ(count(engine::AdKind::RewardedVideo), 1);
  EXPECT_EQ(ads().lastAdUnit(engine::AdKind::RewardedVideo), "test/rewarded");
  EXPECT_TRUE(engine::Log::contains("HandleRewardBasedVideoLoaded event received"));
  EXPECT_TRUE(AdvoraExample::instance->rewardBasedVideo->isLoaded());
}

// The request made at the start does not use up the permission to request, so the first show adds
// one and the second adds none: 1 + 1 = 2.
TEST_F(AdsTest, TwoShowsWithNothingLoadedMakeOneRequest) {
  ads().behaviour.loadSeconds = 100;  // no answer during the test
  loadLevel();
  ASSERT_EQ(count(engine::AdKind::RewardedVideo), 1);
  AdvoraExample::instance->ShowRewardVideo();
  AdvoraExample::instance->ShowRewardVideo();
  eng().runFrames(5);
  EXPECT_EQ(count(engine::AdKind::RewardedVideo), 2);
  EXPECT_FALSE(ads().overlayShowing());
}

// Permission to request is taken by a show and given back by the answer, even a failed one. The
// count goes 1 at the start, 2 after the first show, stays at 2 while waiting, and reaches 3 after
// the second failure.
TEST_F(AdsTest, AFailedLoadReArmsTheNextRequest) {
  ads().behaviour.fill = false;
  ads().behaviour.failMessage = "Network error";
  loadLevel();
  EXPECT_TRUE(engine::Log::contains("HandleRewardBasedVideoFailedToLoad event received with message: Network error"));
  AdvoraExample& a = *AdvoraExample::instance;
  a.ShowRewardVideo();
  EXPECT_EQ(count(engine::AdKind::RewardedVideo), 2);
  EXPECT_FALSE(a.mayRequestVideo());
  a.ShowRewardVideo();
  EXPECT_EQ(count(engine::AdKind::RewardedVideo), 2) << "waits for the answer";
  eng().runFrames(1);  // fails again
  EXPECT_TRUE(a.mayRequestVideo());
  a.ShowRewardVideo();
  EXPECT_EQ(count(engine::AdKind::RewardedVideo), 3);
}

TEST_F(AdsTest, ARewardReportsAndRequestsAgainAndSoDoesTheClose) {
  loadLevel();
  AdvoraExample& a = *AdvoraExample::instance;
  a.ShowRewardVideo();
  EXPECT_TRUE(ads().overlayShowing());
  eng().runFrames(2);
  EXPECT_TRUE(engine::Log::contains("HandleRewardBasedVideoOpened event received"));
  EXPECT_TRUE(engine::Log::contains("HandleRewardBasedVideoStarted event received"));
  // Read after the show, so that only requests caused by the reward and by the close are counted.
  int before = count(engine::AdKind::RewardedVideo);
  eng().runFrames(60);  // the 1 s video ends
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(count(engine::AdKind::RewardedVideo), before + 1) << "a new video after the reward";
  ASSERT_TRUE(ads().pressOverlayButton());
  EXPECT_TRUE(engine::Log::contains("HandleRewardBasedVideoClosed event received"));
  EXPECT_EQ(count(engine::AdKind::RewardedVideo), before + 2) << "and after the close";
}

TEST_F(AdsTest, ASkippedVideoGivesNoReward) {
  loadLevel();
  AdvoraExample::instance->ShowRewardVideo();
  // Ten frames are a sixth of a second, well inside the 1 s video, so the button still offers to
  // skip.
  eng().runFrames(10);
  EXPECT_EQ(ads().overlayButtonLabel(), "Skip");
  ASSERT_TRUE(ads().pressOverlayButton());
  // Twice the length of the video, so a reward that was merely late would still be caught.
  eng().runFrames(120);
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(ads().overlayShowing());
}

TEST_F(AdsTest, WithoutARewardManagerTheRewardIsDroppedAndANewVideoStillComes) {
  // Removes the counter set by the fixture. The reward then has no receiver and must not be called
  // through.
  AdRewardHook::onAdComplete = nullptr;
  loadLevel();
  AdvoraExample::instance->ShowRewardVideo();
  int before = count(engine::AdKind::RewardedVideo);
  eng().runFrames(70);
  // Only the reward has asked for a new video so far; the overlay has not been closed yet, so
  // there is no second request.
  EXPECT_EQ(count(engine::AdKind::RewardedVideo), before + 1);
}

TEST_F(AdsTest, AGoneWrapperHearsNothingMore) {
  loadLevel();
  // The video belongs to the network and outlives the wrapper. The wrapper must therefore detach
  // its handlers when it is destroyed.
  auto video = engine::Ads::of(eng())->mobile().rewardedVideo();
  eng().destroy(&AdvoraExample::instance->object());
  eng().runFrames(1);
  EXPECT_FALSE(AdvoraExample::instance);
  EXPECT_EQ(video->onAdRewarded.count(), 0u);
  // Shown directly, without the wrapper, to raise the events that its handlers used to receive.
  video->show();
  eng().runFrames(70);  // would reach a destroyed component otherwise
  EXPECT_EQ(rewards, 0);
}

// ---- the banner ----------------------------------------------------------------

TEST_F(AdsTest, BannerComesWithTheRequestAndGoesWithTheRemoval) {
  loadLevel();
  // Requesting and removing are static, so callers need no wrapper instance at hand.
  AdvoraExample::RequestBanner();
  ASSERT_TRUE(AdvoraExample::bannerView);
  EXPECT_EQ(ads().lastAdUnit(engine::AdKind::Banner), "test/banner");
  eng().runFrames(1);
  EXPECT_EQ(ads().visibleBanners(), 1);
  AdvoraExample::RemoveBanner();
  eng().runFrames(1);
  EXPECT_EQ(ads().visibleBanners(), 0);
  EXPECT_FALSE(ads().bannerObject());
  AdvoraExample::RemoveBanner();  // a resume with no banner is harmless
}

TEST_F(AdsTest, EachRequestMakesANewBanner) {
  loadLevel();
  AdvoraExample::RequestBanner();
  auto first = AdvoraExample::bannerView;
  AdvoraExample::RequestBanner();
  // A second request replaces the stored banner instead of reusing the one already there.
  EXPECT_NE(AdvoraExample::bannerView, first);
  EXPECT_EQ(count(engine::AdKind::Banner), 2);
}

TEST_F(AdsTest, DestroyingTheWrapperTakesItsBannerAway) {
  loadLevel();
  AdvoraExample::RequestBanner();
  eng().runFrames(1);
  ASSERT_EQ(ads().visibleBanners(), 1);
  eng().destroy(&AdvoraExample::instance->object());
  eng().runFrames(2);
  EXPECT_EQ(ads().visibleBanners(), 0);
  // bannerView is static and would otherwise go on holding a banner after its wrapper has gone.
  EXPECT_FALSE(AdvoraExample::bannerView);
}

// ---- the interstitial ------------------------------------------------------------

TEST_F(AdsTest, ShowingAnInterstitialWithNothingLoadedStartsANewLoad) {
  // The load started by the wrapper stays unanswered, so the show finds nothing ready and spends
  // its call on another request.
  ads().behaviour.loadSeconds = 100;
  loadLevel();
  ASSERT_EQ(count(engine::AdKind::Interstitial), 1);
  GInterstitialAd::instance->ShowInterstitial();
  EXPECT_FALSE(ads().overlayShowing());
  EXPECT_EQ(count(engine::AdKind::Interstitial), 2);
}

TEST_F(AdsTest, ALoadedInterstitialShowsAndTheNextOneLoadsAtOnce) {
  loadLevel();
  // Kept for comparison, because the show puts a new ad in the wrapper's member while this one is
  // still on screen.
  auto shownOne = GInterstitialAd::instance->interstitial;
  ASSERT_TRUE(shownOne->isLoaded());
  GInterstitialAd::instance->ShowInterstitial();
  EXPECT_TRUE(ads().overlayShowing());
  EXPECT_EQ(count(engine::AdKind::Interstitial), 2);
  EXPECT_NE(GInterstitialAd::instance->interstitial, shownOne);
  eng().runFrames(1);
  EXPECT_TRUE(GInterstitialAd::instance->interstitial->isLoaded()) << "loaded while the other is on screen";
  // Frames have to pass before the overlay accepts a close; one is too few, 40 more are enough.
  EXPECT_FALSE(ads().pressOverlayButton()) << "not closable before its countdown";
  eng().runFrames(40);
  EXPECT_TRUE(ads().pressOverlayButton());
  EXPECT_EQ(rewards, 0);
}

// The duplicate removes itself before making a request, so the total stays as it was.
TEST_F(AdsTest, ADuplicateInterstitialWrapperLoadsNothing) {
  loadLevel();
  int before = count(engine::AdKind::Interstitial);
  loadLevel();
  eng().runFrames(2);
  EXPECT_EQ(count(engine::AdKind::Interstitial), before);
}

// ---- the second video network ----------------------------------------------------

TEST_F(AdsTest, EveryOvatoInitialisesTheNetworkInTestMode) {
  // Unlike the interstitial wrapper, a duplicate OvatoAds does its initialisation before it goes,
  // which gives two entries for two level loads.
  loadLevel();
  loadLevel();
  const auto& inits = ads().initializations();
  ASSERT_EQ(inits.size(), 2u) << "the duplicate initialises too";
  for (auto& [id, test] : inits) {
    EXPECT_EQ(id, "1234567");
    EXPECT_TRUE(test);
  }
  EXPECT_EQ(OvatoAds::instance->gameID, "1234567");
}

TEST_F(AdsTest, ShowAdWithTheEmptyZoneUsesTheDefaultPlacement) {
  loadLevel();
  OvatoAds::instance->ShowAd("");
  ASSERT_TRUE(ads().overlayShowing());
  EXPECT_EQ(ads().shown().back().kind, engine::AdKind::Video);
  EXPECT_EQ(ads().shown().back().unit, "video");
  watchToTheEnd();
  EXPECT_EQ(rewards, 1) << "a finished video pays";

  // A placement is used up by its show and needs a frame to become ready again.
  eng().runFrames(1);  // the placement loads again
  OvatoAds::instance->ShowAd("rewardedVideo");
  EXPECT_EQ(ads().shown().back().unit, "rewardedVideo");
}

TEST_F(AdsTest, ASkippedOrFailedVideoOfTheSecondNetworkPaysNothing) {
  loadLevel();
  OvatoAds::instance->ShowAd("");
  // A few frames in, the button still skips, so this press ends the video unfinished.
  eng().runFrames(5);
  ASSERT_TRUE(ads().pressOverlayButton());  // skip
  eng().runFrames(2);
  EXPECT_EQ(rewards, 0);

  // Makes the next video end in an error. The overlay then closes by itself and again no reward is
  // paid.
  ads().behaviour.end = engine::AdEnd::Failed;
  eng().runFrames(1);
  OvatoAds::instance->ShowAd("");
  eng().runFrames(2);
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(ads().overlayShowing());
}

TEST_F(AdsTest, ShowAdDoesNothingWhenThePlacementIsNotReady) {
  ads().behaviour.loadSeconds = 100;
  loadLevel();
  // Covers both a known placement that is still loading and a name that does not exist: neither
  // may add to the list of shown ads or pay.
  size_t before = ads().shown().size();
  OvatoAds::instance->ShowAd("");
  OvatoAds::instance->ShowAd("nowhere");
  eng().runFrames(2);
  EXPECT_EQ(ads().shown().size(), before);
  EXPECT_EQ(rewards, 0);
}

// Content binds these operations by their name strings, so renaming a method in the registry would
// break levels without a compile error. ShowAd also has to declare a string argument, as the
// placement name comes from content.
TEST_F(AdsTest, WrapperOperationsCanBeBoundInContent) {
  auto& reg = engine::Registry::instance();
  ASSERT_TRUE(reg.find("AdvoraExample"));
  EXPECT_TRUE(reg.find("AdvoraExample")->op("RequestBanner"));
  EXPECT_TRUE(reg.find("AdvoraExample")->op("RemoveBanner"));
  EXPECT_TRUE(reg.find("AdvoraExample")->op("ShowRewardVideo"));
  EXPECT_TRUE(reg.find("GInterstitialAd")->op("ShowInterstitial"));
  ASSERT_TRUE(reg.find("OvatoAds")->op("ShowAd"));
  EXPECT_EQ(reg.find("OvatoAds")->op("ShowAd")->arg, engine::ArgKind::String);
  EXPECT_TRUE(reg.find("OvatoAds")->field("gameID"));
}

}  // namespace
