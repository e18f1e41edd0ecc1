// The ad networks' stand-in that runs here: loads take a set time and fill or
// fail as configured, and a full-screen ad is an overlay page in the game
// ("Advertisement", a countdown, a skip or close button) drawn with the UI
// module; banners are a strip at the screen's edge. Every timer runs on real
// time, so ads work while the game is paused.
//
// Behaviour comes from content/config.json:
//   "ads": {"rewardedVideoAdUnitId": "...", "bannerAdUnitId": "...",
//           "interstitialAdUnitId": "...", "videoGameId": "...",
//           "standIn": {"fill": true, "loadSeconds": 1.0, "failMessage": "No fill",
//                       "interstitialFill": false,
//                       "videoSeconds": 5, "interstitialSeconds": 3,
//                       "end": "player" | "finished" | "skipped" | "failed",
//                       "defaultPlacement": "video", "placements": ["video", "rewardedVideo"]}}
// "end" says how a full-screen ad ends: "player" waits for the viewer's skip
// or close; "finished" runs to its end and closes itself; "skipped" is skipped
// at once; "failed" does not play. Interstitials fill only where
// "interstitialFill" says so: on the desktop no card covers a won level unless
// the configuration asks for one; banners and the videos a player asks for
// follow "fill" alone. Tests change `behaviour` directly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/services/ads.h"

namespace engine {

class Object;

enum class AdEnd { Player, Finished, Skipped, Failed };

struct AdStandInBehaviour {
  bool fill = true;            // loads succeed
  bool interstitialFill = false;  // interstitial loads succeed too (when `fill` holds)
  float loadSeconds = 1.0f;    // real seconds from a load to its answer
  std::string failMessage = "No fill";
  float videoSeconds = 5;      // length of a video (the reward comes at its end)
  float interstitialSeconds = 3;  // until an interstitial may be closed
  AdEnd end = AdEnd::Player;
  std::string defaultPlacement = "video";
  std::vector<std::string> placements{"video", "rewardedVideo"};

  // Reads the "standIn" object; unknown or mistyped entries are reported and
  // keep their defaults.
  static AdStandInBehaviour fromJson(const nlohmann::json& j, std::vector<std::string>& problems);
};

enum class AdKind { RewardedVideo, Banner, Interstitial, Video };
const char* adKindName(AdKind k);

// One full-screen ad that went on screen, or one banner shown.
struct AdShown {
  AdKind kind;
  std::string unit;  // ad unit identifier, or the video network's placement
};

class AdStandIn final : public MobileAds, public VideoAdNetwork {
public:
  AdStandIn(Engine& engine, AdStandInBehaviour behaviour);
  ~AdStandIn() override;

  // Read by every load and show from now on.
  AdStandInBehaviour behaviour;

  // ---- MobileAds
  std::shared_ptr<RewardedVideoAd> rewardedVideo() override;
  std::shared_ptr<BannerView> makeBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
  std::shared_ptr<InterstitialAd> makeInterstitial(const std::string& adUnitId) override;

  // ---- VideoAdNetwork
  void initialize(const std::string& gameId, bool testMode) override;
  bool isInitialized() const override;
  const std::string& defaultPlacement() const override { return behaviour.defaultPlacement; }
  bool isReady(const std::string& placement) const override;
  using VideoAdNetwork::isReady;
  void show(const std::string& placement, const ShowOptions& options) override;
  using VideoAdNetwork::show;

  // Advances loads and the ad on screen by `realDt` seconds.
  void step(float realDt);

  // ---- what tests and tools can see and do
  // Loads asked for, by kind (the video network counts its placements' loads).
  int loadRequests(AdKind kind) const;
  // The ad unit identifier of the last load of that kind (empty: none yet).
  std::string lastAdUnit(AdKind kind) const;
  const std::vector<AdShown>& shown() const;
  // Every initialize() call: the game identifier and the test flag.
  const std::vector<std::pair<std::string, bool>>& initializations() const;
  // The full-screen overlay page while an ad is on screen, else null.
  Object* overlay() const;
  bool overlayShowing() const { return overlay() != nullptr; }
  // The overlay's button text ("Skip", "Close", "Close in 3"), empty without an overlay.
  std::string overlayButtonLabel() const;
  // Presses the overlay's button as the viewer would; false when there is
  // none or it cannot be pressed yet.
  bool pressOverlayButton();
  // Banners on screen now.
  int visibleBanners() const;
  Object* bannerObject() const;

  struct Impl;

private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine
