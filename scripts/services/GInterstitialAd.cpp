#include "services/GInterstitialAd.h"

#include "engine/core/engine.h"
#include "engine/core/per_engine.h"
#include "engine/core/registry.h"

engine::Handle<GInterstitialAd> GInterstitialAd::instance;
const engine::PerEngine kGInterstitialAdInstanceReset(GInterstitialAd::instance);

namespace {
engine::Registration<GInterstitialAd> registration("GInterstitialAd", [](auto& t) {
  t.op("ShowInterstitial", &GInterstitialAd::ShowInterstitial);
});
}  // namespace

void GInterstitialAd::onCreate() {
  if (instance) {
    duplicate = true;
    engine().destroy(&object());
    return;
  }
  instance = this;
  engine().dontDestroyOnLoad(object());
}

void GInterstitialAd::onStart() {
  // A duplicate is on its way out and must not load ads of its own.
  if (!duplicate) RequestInterstitial();
}

void GInterstitialAd::RequestInterstitial() {
  engine::Ads* services = engine::Ads::of(engine());
  if (!services) return;
  interstitial = services->mobile().makeInterstitial(services->identifiers().interstitialAdUnitId);
  interstitial->loadAd(engine::AdRequest{});
}

void GInterstitialAd::ShowInterstitial() {
  if (interstitial && interstitial->isLoaded()) interstitial->show();
  // Loading starts again at once, even while the shown one is on screen.
  RequestInterstitial();
}
