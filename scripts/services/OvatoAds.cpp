#include "services/OvatoAds.h"

#include "engine/core/engine.h"
#include "engine/core/per_engine.h"
#include "engine/core/registry.h"
#include "services/AdRewardHook.h"

engine::Handle<OvatoAds> OvatoAds::instance;
const engine::PerEngine kOvatoAdsInstanceReset(OvatoAds::instance);

namespace {
engine::Registration<OvatoAds> registration("OvatoAds", [](auto& t) {
  t.field("gameID", &OvatoAds::gameID).op("ShowAd", &OvatoAds::ShowAd);
});

// Test ads only until the game is published with its own identifiers.
constexpr bool kTestMode = true;
}  // namespace

void OvatoAds::onCreate() {
  // The game's own identifier unless the scene names another.
  if (gameID.empty()) gameID = engine::readAdIdentifiers(engine().config()).videoGameId;
  if (instance) {
    engine().destroy(&object());
  } else {
    instance = this;
    engine().dontDestroyOnLoad(object());
  }
  if (auto* services = engine::Ads::of(engine())) services->video().initialize(gameID, kTestMode);
}

void OvatoAds::onDisable() {
  stopAllRoutines();
  cancelInvoke();
}

void OvatoAds::ShowAd(std::string zone) {
  auto* services = engine::Ads::of(engine());
  if (!services) return;
  engine::VideoAdNetwork& network = services->video();
  const std::string placement = zone.empty() ? network.defaultPlacement() : zone;
  // The answer may come after this component is gone; it must not reach a dead one.
  engine::Handle<OvatoAds> self(this);
  engine::ShowOptions options;
  options.resultCallback = [self](engine::ShowResult r) {
    if (self) self->AdCallbackhandler(r);
  };
  if (network.isReady(placement)) network.show(placement, options);
}

void OvatoAds::AdCallbackhandler(engine::ShowResult result) {
  if (result == engine::ShowResult::Finished) AdRewardHook::adCompleted();
}
