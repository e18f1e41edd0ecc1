/*
 * Connects the mobile network's rewarded video and banner to the game. The first component to
 * start becomes the instance, subscribes to the shared video's events and requests a load; later
 * ones destroy themselves. A watched video goes from the network's event to AdRewardHook, which
 * passes it to whoever listens, and another load is requested. The banner is static state apart
 * from the video, so it can be requested and removed without touching the subscriptions.
 */
#include "services/AdvoraExample.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/per_engine.h"
#include "engine/core/registry.h"
#include "services/AdRewardHook.h"

engine::Handle<AdvoraExample> AdvoraExample::instance;
const engine::PerEngine kAdvoraExampleInstanceReset(AdvoraExample::instance);
std::shared_ptr<engine::BannerView> AdvoraExample::bannerView;
const engine::PerEngine kAdvoraExampleBannerViewReset(AdvoraExample::bannerView);

namespace {

engine::Registration<AdvoraExample> registration("AdvoraExample", [](auto& t) {
  t.op("RequestRewardedVideo", &AdvoraExample::RequestRewardedVideo).op("ShowRewardVideo", &AdvoraExample::ShowRewardVideo);
  // The static banner calls can be bound to buttons too.
  t.info.ops.push_back({"RequestBanner", engine::ArgKind::None,
                        [](engine::Component& c, const engine::OpArg&) { AdvoraExample::RequestBanner(c.engine()); }});
  // Removal works on the static banner alone, so the component it is called through does not
  // matter.
  t.info.ops.push_back({"RemoveBanner", engine::ArgKind::None,
                        [](engine::Component&, const engine::OpArg&) { AdvoraExample::RemoveBanner(); }});
});


}  // namespace

void AdvoraExample::onStart() {
  // A duplicate leaves before it subscribes, so its own onDestroy finds nothing to remove.
  if (instance) {
    engine().destroy(&object());
    return;
  }
  instance = this;
  engine().dontDestroyOnLoad(object());

  engine::Ads* services = engine::Ads::of(engine());
  // Without an ad service rewardBasedVideo stays null, and the request and show methods then do
  // nothing to the network.
  if (!services) return;
  rewardBasedVideo = services->mobile().rewardedVideo();
  auto& v = *rewardBasedVideo;
  // The handlers capture this directly, so each returned id is kept for unsubscribe() to remove
  // before the component goes.
  subscriptions.loaded = v.onAdLoaded.add([this] { HandleRewardBasedVideoLoaded(); });
  subscriptions.failed = v.onAdFailedToLoad.add([this](const std::string& m) { HandleRewardBasedVideoFailedToLoad(m); });
  subscriptions.opening = v.onAdOpening.add([this] { HandleRewardBasedVideoOpened(); });
  subscriptions.started = v.onAdStarted.add([this] { HandleRewardBasedVideoStarted(); });
  subscriptions.rewarded = v.onAdRewarded.add([this](const engine::AdReward& r) { HandleRewardBasedVideoRewarded(r); });
  subscriptions.closed = v.onAdClosed.add([this] { HandleRewardBasedVideoClosed(); });
  subscriptions.left = v.onAdLeavingApplication.add([this] { HandleRewardBasedVideoLeftApplication(); });
  subscribed = true;
  // Requested only after the handlers are attached, so that the outcome of this first load is not
  // missed.
  RequestRewardedVideo();
}

// Does nothing for a duplicate or a component that found no ad service. Clearing the flag at the
// end makes a second call harmless. An event added in onStart() needs its removal here too.
void AdvoraExample::unsubscribe() {
  if (!subscribed || !rewardBasedVideo) return;
  auto& v = *rewardBasedVideo;
  v.onAdLoaded.remove(subscriptions.loaded);
  v.onAdFailedToLoad.remove(subscriptions.failed);
  v.onAdOpening.remove(subscriptions.opening);
  v.onAdStarted.remove(subscriptions.started);
  v.onAdRewarded.remove(subscriptions.rewarded);
  v.onAdClosed.remove(subscriptions.closed);
  v.onAdLeavingApplication.remove(subscriptions.left);
  subscribed = false;
}

void AdvoraExample::onDestroy() {
  // The shared video outlives this component: its events must not reach it.
  unsubscribe();
  // A destroyed duplicate also gets here; without this check it would tear down the banner of the
  // surviving instance.
  if (instance.get() != this) return;
  if (bannerView) {
    bannerView->destroy();
    bannerView.reset();
  }
}

// With no live instance there is no engine to take the ad service from, so the call is ignored.
void AdvoraExample::RequestBanner() {
  if (instance) RequestBanner(instance->engine());
}

void AdvoraExample::RequestBanner(engine::Engine& e) {
  engine::Ads* services = engine::Ads::of(e);
  if (!services) return;
  bannerView = services->mobile().makeBanner(services->identifiers().bannerAdUnitId, engine::AdSize::SmartBanner,
                                             engine::AdPosition::Bottom);
  bannerView->loadAd(engine::AdRequest{});
  bannerView->show();
}

void AdvoraExample::RemoveBanner() {
  // Pause pages may resume without having asked for a banner.
  if (!bannerView) return;
  bannerView->hide();
  bannerView->destroy();
  // Emptying the pointer makes a repeated call return early instead of hiding a destroyed banner.
  bannerView.reset();
}

// Leaves shouldVideoRequest alone: the flag limits only requests made from ShowRewardVideo(), not
// those from onStart() or the event handlers.
void AdvoraExample::RequestRewardedVideo() {
  if (!rewardBasedVideo) return;
  engine::Ads* services = engine::Ads::of(engine());
  if (!services) return;
  rewardBasedVideo->loadAd(engine::AdRequest{}, services->identifiers().rewardedVideoAdUnitId);
}

// Shows a loaded video, or else asks for one without showing it later by itself; the player has to
// press again. For example, a first press with nothing loaded sends a request and clears the flag,
// a second press does nothing, and after a reported failure the next press may request again.
void AdvoraExample::ShowRewardVideo() {
  if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
    rewardBasedVideo->show();
  } else if (shouldVideoRequest) {
    // One request at a time: the next one waits until this one has failed.
    RequestRewardedVideo();
    shouldVideoRequest = false;
  }
}

void AdvoraExample::HandleRewardBasedVideoLoaded() { engine::Log::info("HandleRewardBasedVideoLoaded event received"); }

void AdvoraExample::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  engine::Log::info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
  // The only place that sets the flag again; a successful load leaves it false, since a loaded
  // video is shown without consulting it.
  shouldVideoRequest = true;
}

void AdvoraExample::HandleRewardBasedVideoOpened() { engine::Log::info("HandleRewardBasedVideoOpened event received"); }

void AdvoraExample::HandleRewardBasedVideoStarted() { engine::Log::info("HandleRewardBasedVideoStarted event received"); }

// The network's reward details are ignored: the listener decides what to grant from the choice it
// saved earlier. The listener runs before the next video is requested.
void AdvoraExample::HandleRewardBasedVideoRewarded(const engine::AdReward&) {
  AdRewardHook::adCompleted();
  RequestRewardedVideo();
}

// Closing alone grants nothing, as the reward has an event of its own. Requesting here also covers
// a video closed before it was finished.
void AdvoraExample::HandleRewardBasedVideoClosed() {
  engine::Log::info("HandleRewardBasedVideoClosed event received");
  RequestRewardedVideo();
}

void AdvoraExample::HandleRewardBasedVideoLeftApplication() {
  engine::Log::info("HandleRewardBasedVideoLeftApplication event received");
}
