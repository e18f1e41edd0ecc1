// The mobile ad network's interstitial, shown when a level is won. A
// long-lived singleton that keeps a fresh interstitial loading.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/services/ads.h"

class GInterstitialAd : public engine::Component {
public:
  static engine::Handle<GInterstitialAd> instance;
  // A new one for every request.
  std::shared_ptr<engine::InterstitialAd> interstitial;

  void onCreate() override;
  void onStart() override;

  void ShowInterstitial();

private:
  void RequestInterstitial();
  bool duplicate = false;
};
