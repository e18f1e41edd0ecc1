// The second video-ad network's wrapper: rewarded videos by placement. A
// long-lived singleton; a video watched to the end is reported as a reward.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/services/ads.h"

class OvatoAds : public engine::Component {
public:

  static engine::Handle<OvatoAds> instance;
  std::string gameID;  // the network's identifier of this game (configuration)

  void onCreate() override;
  void onDisable() override;

  // `zone` is the placement; the empty text means the default placement.
  void ShowAd(std::string zone);

private:
  void AdCallbackhandler(engine::ShowResult result);
};
