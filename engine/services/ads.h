// The ad services the game talks to, as interfaces: the mobile ad network
// (one shared rewarded video, banners, interstitials) and a second video-ad
// network (placements that are ready or not, a show with a result). The
// `Ads` subsystem hands out whichever implementation is installed: the
// in-game stand-in (ad_stand_in.h) unless a real network has been put in.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

// What an ad load asks for; the game asks for no targeting options.
struct AdRequest {};

// The listeners of one ad event. Listeners are called in the order they were
// added; one may add or remove listeners (itself too) while being called.
template <class... Args>
class AdEvent {
public:
  using Listener = std::function<void(Args...)>;
  // Returns an id for remove(); never 0.
  int add(Listener listener) {
    listeners_.push_back({++lastId_, std::make_shared<Listener>(std::move(listener))});
    return lastId_;
  }
  void remove(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void raise(Args... args) const {
    auto copy = listeners_;
    for (auto& e : copy)
      if (contains(e.id)) (*e.fn)(args...);
  }
  size_t count() const { return listeners_.size(); }
  void clear() { listeners_.clear(); }

private:
  struct Entry {
    int id;
    std::shared_ptr<Listener> fn;
  };
  bool contains(int id) const {
    return std::any_of(listeners_.begin(), listeners_.end(), [id](const Entry& e) { return e.id == id; });
  }
  std::vector<Entry> listeners_;
  int lastId_ = 0;
};

struct AdReward {
  std::string type;
  double amount = 0;
};

// The mobile network's rewarded video: one shared object, loaded again after
// every show. Events come on the main thread, between frames.
class RewardedVideoAd {
public:
  virtual ~RewardedVideoAd() = default;
  virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
  virtual bool isLoaded() const = 0;
  // Shows the loaded video; does nothing when none is loaded.
  virtual void show() = 0;

  AdEvent<> onAdLoaded;
  AdEvent<const std::string&> onAdFailedToLoad;  // the network's message
  AdEvent<> onAdOpening;
  AdEvent<> onAdStarted;
  AdEvent<const AdReward&> onAdRewarded;
  AdEvent<> onAdClosed;
  AdEvent<> onAdLeavingApplication;
};

enum class AdSize { Banner, SmartBanner };  // 320x50, or the full screen width
enum class AdPosition { Top, Bottom };

// A banner strip over the game. It is seen once it is loaded and shown, and
// not hidden or destroyed since.
class BannerView {
public:
  virtual ~BannerView() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Gone for good; every later call does nothing.
  virtual void destroy() = 0;
};

// A full-screen ad between levels; one object per load.
class InterstitialAd {
public:
  virtual ~InterstitialAd() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  // Shows the loaded ad; does nothing when none is loaded.
  virtual void show() = 0;
};

class MobileAds {
public:
  virtual ~MobileAds() = default;
  virtual std::shared_ptr<RewardedVideoAd> rewardedVideo() = 0;
  virtual std::shared_ptr<BannerView> makeBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> makeInterstitial(const std::string& adUnitId) = 0;
};

enum class ShowResult { Failed, Skipped, Finished };
const char* showResultName(ShowResult r);

struct ShowOptions {
  // Told once how the video ended.
  std::function<void(ShowResult)> resultCallback;
};

// The second video-ad network: initialised once with the game's identifier;
// placements (the default one, or named ones) become ready to show.
class VideoAdNetwork {
public:
  virtual ~VideoAdNetwork() = default;
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  virtual bool isInitialized() const = 0;
  virtual const std::string& defaultPlacement() const = 0;
  bool isReady() const { return isReady(defaultPlacement()); }
  virtual bool isReady(const std::string& placement) const = 0;
  void show(const ShowOptions& options) { show(defaultPlacement(), options); }
  // Shows the placement; one that is not ready ends at once as Failed.
  virtual void show(const std::string& placement, const ShowOptions& options) = 0;
};

// The identifiers the ad platforms issued for this game (configuration:
// content/config.json "ads").
struct AdIdentifiers {
  std::string rewardedVideoAdUnitId;
  std::string bannerAdUnitId;
  std::string interstitialAdUnitId;
  std::string videoGameId;
};
AdIdentifiers readAdIdentifiers(const nlohmann::json& config);

class AdStandIn;

// The engine's ad services.
class Ads : public Subsystem {
public:
  explicit Ads(Engine& e);
  ~Ads() override;

  static Ads* of(Engine& e) { return e.subsystem<Ads>(); }

  MobileAds& mobile();
  VideoAdNetwork& video();
  const AdIdentifiers& identifiers() const { return ids_; }

  // Puts a real network in place of the stand-in (null: back to the stand-in).
  void setMobile(std::unique_ptr<MobileAds> network) { mobile_ = std::move(network); }
  void setVideo(std::unique_ptr<VideoAdNetwork> network) { video_ = std::move(network); }
  AdStandIn& standIn() { return *standIn_; }

  void afterUpdate() override;

private:
  AdIdentifiers ids_;
  std::unique_ptr<AdStandIn> standIn_;
  std::unique_ptr<MobileAds> mobile_;
  std::unique_ptr<VideoAdNetwork> video_;
};

}  // namespace engine
