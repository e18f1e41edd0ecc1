// The mobile ad network's wrapper: the bottom banner while a level is paused
// and the rewarded video. A long-lived singleton that survives scene loads.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/services/ads.h"

class AdvoraExample : public engine::Component {
public:
  static engine::Handle<AdvoraExample> instance;
  // The network's one shared rewarded video (the reward manager asks it
  // whether a video is loaded).
  std::shared_ptr<engine::RewardedVideoAd> rewardBasedVideo;
  // The banner of the last RequestBanner(), until RemoveBanner().
  static std::shared_ptr<engine::BannerView> bannerView;

  void onStart() override;
  void onDestroy() override;

  // The banner calls reach the ad service of the engine given, or of the
  // scene's AdvoraExample when none is.
  static void RequestBanner();
  static void RequestBanner(engine::Engine& e);
  static void RemoveBanner();
  void RequestRewardedVideo();
  void ShowRewardVideo();

  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(const engine::AdReward& reward);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();

  bool mayRequestVideo() const { return shouldVideoRequest; }

private:
  void unsubscribe();

  bool shouldVideoRequest = true;
  // The handlers this component put on rewardBasedVideo's events.
  struct Subscriptions {
    int loaded = 0, failed = 0, opening = 0, started = 0, rewarded = 0, closed = 0, left = 0;
  };
  Subscriptions subscriptions;
  bool subscribed = false;
};
