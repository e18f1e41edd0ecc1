// The rewarded videos' reward manager: remembers which reward the player
// asked for (300 coins, or skipping the level being played), picks the ad
// network that shows the video and grants the reward when a network reports
// the video watched to the end. A long-lived singleton that survives scene loads.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

class AdManager : public engine::Component {
public:
  static engine::Handle<AdManager> instance;

  static constexpr int32_t coinsReward = 300;
  static constexpr int32_t coinsAd = 0;  // the record's adId of each reward
  static constexpr int32_t skipAd = 1;

  // Which network shows a coins video: with both ready a draw of 0 to 99
  // above 50 goes to the mobile network, the rest to the second network.
  enum class Network { None, Advora, Ovato };
  static Network chooseNetwork(bool ovatoReady, bool advoraLoaded, int draw);

  // A main-world level is being played: its goal and its level number are
  // in the loaded scenes. The skip reward is offered and granted only then.
  static bool levelRunning();

  void onCreate() override;
  void onDestroy() override;

  void OnClickCoins();
  void OnClickSkip();
  void OnAdComplete();
  void OnCoinsAdComplete();
  void OnSkipAdComplete();

private:
  void SelectAndShowAd();
  bool ovatoReady();
  bool advoraLoaded();
  bool duplicate = false;
};
